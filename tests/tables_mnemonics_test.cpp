// The mnemonic table: rows, chains, lookups, and the preparation of an assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "source/scanner.h"
#include "tables/mnemonics.h"

namespace zarn {
namespace {

// Gives each test a freshly started assembly with its own mnemonic table. `host` is declared
// before `as` because members are constructed in that order and `as` is built on it.
class MnemonicTableTest : public ::testing::Test {
 protected:
  MnemonicTableTest() : as(host) {
    as.names = {"T.ASM", "T.LST", "T.MPO"};
    // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(StartAssembly(as));
  }

  /// Looks up the mnemonic field of " <field>".
  MnemonicEntry* Lookup(const std::string& field) {
    // The leading blank leaves the label field empty, so `field` is read as the mnemonic. Without
    // it the word would be taken for a label.
    LoadLine(as.scan, " " + field);
    NextChar(as.scan);
    ParseStatementHead(as.scan, as.diag);
    return LookupMnemonic(as.mnemonics, as.scan);
  }

  MemoryHost host;
  Assembly as;
};

// Pins the shape of the hash table: how many rows it has, how many chains are in use and how long
// the longest one is. A change to the hash function or to the rows shows up here.
TEST_F(MnemonicTableTest, NinetySevenRowsInFortyNineChainsOfAtMostSix) {
  std::map<int, int> chainLength;
  int rows = 0;
  for (int h = 0; h < kHashHeads; ++h) {
    for (MnemonicEntry* r = as.mnemonics.heads[h]; r != nullptr; r = r->next) {
      // A row linked under another head would never be found, because a lookup searches only the
      // chain its name hashes to.
      EXPECT_EQ(HashName(r->name), h);
      ++chainLength[h];
      ++rows;
    }
  }
  EXPECT_EQ(rows, 97);
  // An entry appears in the map only when a row is counted, so its size is the number of chains
  // that are not empty.
  EXPECT_EQ(chainLength.size(), 49u);
  int longest = 0;
  for (auto [h, n] : chainLength) longest = std::max(longest, n);
  EXPECT_EQ(longest, 6);
  EXPECT_EQ(as.mnemonics.heads[61], nullptr);
}

// Checks the order within each chain: a row built later stands nearer the head.
TEST_F(MnemonicTableTest, EachChainMeetsTheLaterBuiltRowFirst) {
  // Rows are built directives first, then instructions, in table order.
  const std::vector<std::string> order = {
      "AORG", "RORG", "DORG", "BSS",  "BES",  "DSEG",   "DEND", "CSEG",  "CEND",  "PSEG", "PEND",
      "TITL", "IDT",  "LIST", "UNL",  "PAGE", "BYTE",   "DATA", "TEXT",  "EQU",   "EVEN", "DEF",
      "REF",  "SREF", "LOAD", "END",  "COPY", "OPTION", "MLIB", "NOP",   "IDLE",  "EINT", "DINT",
      "SETC", "STSP", "RETS", "RETI", "LDSP", "TSTA",   "CLRC", "TSTB",  "MOV",   "AND",  "OR",
      "XOR",  "ADD",  "ADC",  "SUB",  "SBB",  "MPY",    "CMP",  "DAC",   "DSB",   "BTJO", "BTJZ",
      "DEC",  "INC",  "INV",  "CLR",  "XCHB", "SWAP",   "DECD", "RR",    "RRC",   "RL",   "RLC",
      "DJNZ", "PUSH", "POP",  "MOVP", "ANDP", "ORP",    "XORP", "BTJOP", "BTJZP", "LDA",  "STA",
      "BR",   "CMPA", "CALL", "JMP",  "JN",   "JLT",    "JZ",   "JEQ",   "JC",    "JHS",  "JP",
      "JGT",  "JPZ",  "JGE",  "JNZ",  "JNE",  "JNC",    "JL",   "TRAP",  "MOVD"};
  ASSERT_EQ(order.size(), 97u);
  std::map<std::string, int> position;
  for (int i = 0; i < 97; ++i) position[order[i]] = i;
  int seen = 0;
  for (int h = 0; h < kHashHeads; ++h) {
    // Higher than any position (0 to 96), so the first row of a chain passes. Rows at positions 75
    // and 20 would have to be met as 75, then 20; the reverse fails, and so does a repeated name.
    int previous = 1000;
    for (MnemonicEntry* r = as.mnemonics.heads[h]; r != nullptr; r = r->next) {
      std::string name(r->name.begin(), r->name.end());
      // Row names are padded with blanks to six characters, while the names in `order` are not.
      name.erase(name.find_last_not_of(' ') + 1);
      SCOPED_TRACE("row " + name);
      // Must come before position[name], which would quietly insert an unknown name at position 0.
      ASSERT_TRUE(position.count(name));
      EXPECT_LT(position[name], previous);
      previous = position[name];
      ++seen;
    }
  }
  EXPECT_EQ(seen, 97);
}

// Samples directives and instructions by name. `code` has two meanings: for EQU the 18 is compared
// with the row's code, for MOV the 1 with its format class.
TEST_F(MnemonicTableTest, Rows) {
  struct Case {
    std::string name;
    bool isDirective;
    int code;  // directive code, or format class
    int opcode;
  };
  const std::vector<Case> cases = {
      {"AORG", true, 0, 0},      {"EVEN", true, 5, 0},      {"PSEG", true, 6, 0},
      {"PEND", true, 7, 0},      {"DSEG", true, 8, 0},      {"OPTION", true, 12, 0},
      {"TITL", true, 13, 0},     {"EQU", true, 18, 0},      {"BYTE", true, 19, 0},
      {"END", true, 26, 0},      {"COPY", true, 27, 0},     {"MLIB", true, 29, 0},
      {"NOP", false, 0, 0x00},   {"TSTB", false, 0, 0xC1},  {"MOV", false, 1, 0x02},
      {"DSB", false, 2, 0x0F},   {"BTJZ", false, 3, 0x07},  {"RLC", false, 4, 0x0F},
      {"DJNZ", false, 5, 0x0A},  {"POP", false, 6, 0x09},   {"MOVP", false, 7, 0x02},
      {"XORP", false, 8, 0x05},  {"BTJOP", false, 9, 0x06}, {"BTJZP", false, 9, 0x07},
      {"CALL", false, 10, 0x0E}, {"JMP", false, 11, 0xE0},  {"TRAP", false, 12, 0xFF},
      {"MOVD", false, 13, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MnemonicEntry* r = Lookup(c.name);
    // A failed lookup yields the table's own sentinel row rather than a null pointer, so failure
    // is detected by comparing addresses.
    ASSERT_NE(r, as.mnemonics.NoSuchMnemonic());
    EXPECT_EQ(r->isDirective, c.isDirective);
    EXPECT_EQ(c.isDirective ? static_cast<int>(r->code) : static_cast<int>(r->format), c.code);
    // For directives the opcode column of the cases is only a filler and is not compared.
    if (!c.isDirective) {
      EXPECT_EQ(r->opcode, c.opcode);
    }
  }
}

TEST_F(MnemonicTableTest, SynonymsShareClassAndValue) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"TSTA", "CLRC"}, {"JN", "JLT"},  {"JZ", "JEQ"},  {"JC", "JHS"},
      {"JP", "JGT"},    {"JPZ", "JGE"}, {"JNZ", "JNE"}, {"JNC", "JL"}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a + "/" + b);
    MnemonicEntry* ra = Lookup(a);
    MnemonicEntry* rb = Lookup(b);
    ASSERT_NE(ra, as.mnemonics.NoSuchMnemonic());
    ASSERT_NE(rb, as.mnemonics.NoSuchMnemonic());
    // Synonyms are two separate rows with equal contents, not two names for one row.
    EXPECT_NE(ra, rb);
    EXPECT_EQ(ra->format, rb->format);
    EXPECT_EQ(ra->opcode, rb->opcode);
  }
}

// Tries near misses in both directions: BTJOPX adds a sixth character to BTJOP, and OPTIO lacks
// the last one of OPTION. Lower case is not folded, and $MACRO is not a row of this table.
TEST_F(MnemonicTableTest, NamesThatAreNotRows) {
  // All six characters are compared; only name tokens are mnemonics.
  for (std::string field :
       {"BTJOPX", "LISTER", "OPTIO", "MOVX", "mov", "123", "$", "*", "MOV.A", "", "$MACRO"}) {
    // The brackets keep the empty field visible in a failure message.
    SCOPED_TRACE("[" + field + "]");
    EXPECT_EQ(Lookup(field), as.mnemonics.NoSuchMnemonic());
  }
  // The sentinel's values alone do not mark a failure, since AORG also has code 0 and NOP opcode
  // 0; its address does.
  MnemonicEntry* none = as.mnemonics.NoSuchMnemonic();
  EXPECT_FALSE(none->isDirective);
  EXPECT_EQ(static_cast<int>(none->code), 0);
  EXPECT_EQ(none->format, FormatClass::kNone);
  EXPECT_EQ(none->opcode, 0);
}

// A lookup must not consume input: the current character is still the blank after MOV, so the
// operands can be scanned from there.
TEST_F(MnemonicTableTest, LookupLeavesTheScannerOnTheMnemonic) {
  MnemonicEntry* r = Lookup("MOV %5,A");
  ASSERT_NE(r, as.mnemonics.NoSuchMnemonic());
  EXPECT_EQ(as.scan.tokenKind, Token::kName);
  EXPECT_EQ(as.scan.currentChar, ' ');
}

TEST_F(MnemonicTableTest, RebuildMakesAHiddenRowVisibleAgain) {
  MnemonicEntry* none = as.mnemonics.NoSuchMnemonic();
  // Fetches the row itself so that its name can be overwritten in place. After the rebuild the row
  // is looked up afresh instead of being reached through this pointer.
  MnemonicEntry* add = FindMnemonicRow(as.mnemonics, MakeName6("ADD"));
  ASSERT_NE(add, nullptr);
  add->name = kBlankName6;  // what loading a library macro named ADD does
  EXPECT_EQ(Lookup("ADD"), none);
  RebuildMnemonicTable(as.mnemonics);
  MnemonicEntry* again = Lookup("ADD");
  ASSERT_NE(again, none);
  EXPECT_EQ(again->format, FormatClass::kDual);
  EXPECT_EQ(again->opcode, 0x08);
  // The sentinel keeps its address across a rebuild, so a pointer to it taken earlier can still be
  // compared.
  EXPECT_EQ(as.mnemonics.NoSuchMnemonic(), none);
  // The rebuild replaces the rows; appending them would give 194.
  EXPECT_EQ(as.mnemonics.rows.size(), 97u);
}

TEST(StartAssembly, CreatesTheOutputsAndPredefinesTheRegisters) {
  MemoryHost host;
  Assembly as(host);
  as.names = {"T.ASM", "T.LST", "T.MPO"};
  // Leftover data that StartAssembly has to clear, as checked below.
  as.temp.data = "stale";
  ASSERT_TRUE(StartAssembly(as));
  EXPECT_TRUE(host.files.count("T.MPO"));
  EXPECT_TRUE(host.files.count("T.LST"));
  EXPECT_TRUE(as.temp.data.empty());
  EXPECT_FALSE(as.outputFailed);
  ASSERT_NE(as.symbols.a, nullptr);
  ASSERT_NE(as.symbols.b, nullptr);
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("A"))], as.symbols.a);
  // The template is also named B, so this makes sure that the chain leads to the real register B.
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("B"))], as.symbols.b);
  EXPECT_EQ(as.symbols.a->value, 0);
  EXPECT_EQ(as.symbols.b->value, 1);
  SymbolEntry* t = as.symbols.registerTemplate;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(View(t->name), "B     ");
  EXPECT_EQ(t->value, 2);
  for (SymbolEntry* e : {as.symbols.a, as.symbols.b, t}) {
    EXPECT_EQ(e->kind, SymbolKind::kRegister);
    EXPECT_TRUE(e->isUnsigned);
    EXPECT_TRUE(e->isAbsolute);
    EXPECT_EQ(e->regClass, 0);
    EXPECT_FALSE(e->defMark);
    // Neither register has a symbol behind it in its chain, and the template is linked to nothing.
    EXPECT_EQ(e->link, nullptr);
  }
}

// Blocks one output at a time while the other can still be created, so each failure is seen alone.
TEST(StartAssembly, ReportsAnOutputThatCannotBeCreated) {
  struct Case {
    std::string unwritable;
    std::string console;
  };
  for (const Case& c : std::vector<Case>{{"T.MPO", "Unable to create T.MPO\n"},
                                         {"T.LST", "Unable to create T.LST\n"}}) {
    SCOPED_TRACE(c.unwritable);
    MemoryHost host;
    host.unwritable[c.unwritable] = true;
    Assembly as(host);
    as.names = {"T.ASM", "T.LST", "T.MPO"};
    EXPECT_FALSE(StartAssembly(as));
    EXPECT_TRUE(as.outputFailed);
    // The whole console text is compared, so a second message would fail too.
    EXPECT_EQ(host.console, c.console);
  }
}

}  // namespace
}  // namespace zarn
