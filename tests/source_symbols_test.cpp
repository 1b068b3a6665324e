// The symbol table: hashing, insertion, lookups in both passes, the register
// pattern, cross-reference occurrences and the release at module end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "source/symbols.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

// Checks the symbol table through a whole assembly, because a lookup depends on more than the
// table: the recording switch decides whether an unknown name gets an entry, and option X with the
// current line decides what goes into the cross-reference. InitSymbolTable enters the registers A
// and B and sets up one register template kept outside the chains. Tests add symbols with Define,
// switch to the second pass with Pass2 and then look names up. Entries belong to the table, and
// the tests hold plain pointers to them.
class SymbolTableTest : public ::testing::Test {
 protected:
  SymbolTableTest() : as(host) { InitSymbolTable(as.symbols); }

  void Pass2() {
    as.pass = 2;
    as.diag.recordingOn = true;
  }

  SymbolEntry* Define(const std::string& name, std::uint16_t value) {
    SymbolEntry* e = NewSymbol(as.symbols, MakeName6(name));
    e->kind = SymbolKind::kDefined;
    e->value = value;
    e->isAbsolute = true;
    InsertSymbol(as.symbols, as.diag, e);
    // The entry comes back even when the insertion was refused as a duplicate; it is then in no
    // chain and lookups do not find it.
    return e;
  }

  std::vector<int> Codes() const { return test::RecordedCodes(as.diag); }

  MemoryHost host;
  Assembly as;
};

TEST(HashName, Examples) {
  // Each character is multiplied by its position and the sum taken modulo 61. For AB that is 65 +
  // 2 * 66 = 197, and 197 % 61 = 14.
  const std::vector<std::pair<std::string, int>> cases = {
      {"A", 4}, {"AB", 14}, {"EXT", 9}, {"START", 35}, {"B", 5}, {"ZZZZZZ", 1890 % 61}};
  for (const auto& [name, hash] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HashName(MakeName6(name)), hash);
  }
  // The first character counts whatever it is; blanks in positions 2..6 do not.
  EXPECT_EQ(HashName(MakeName6(" ")), 32 % 61);
  // The blank adds nothing but still takes up position 2, so B keeps the factor 3: 263 % 61 = 19.
  EXPECT_EQ(HashName(MakeName6("A B")), (65 + 3 * 66) % 61);
}

TEST_F(SymbolTableTest, NewerEntriesComeFirstInTheirChain) {
  // DZ and FY hash like A.
  SymbolEntry* dz = Define("DZ", 1);
  SymbolEntry* fy = Define("FY", 2);
  int h = HashName(MakeName6("A"));
  ASSERT_EQ(HashName(MakeName6("DZ")), h);
  EXPECT_EQ(as.symbols.heads[h], fy);
  EXPECT_EQ(fy->link, dz);
  EXPECT_EQ(dz->link, as.symbols.a);
  EXPECT_EQ(as.symbols.a->link, nullptr);
}

TEST_F(SymbolTableTest, DuplicateInsertionIsRefusedAndReportedOnlyInPass2) {
  SymbolEntry* first = Define("LAB", 1);
  SymbolEntry* second = Define("LAB", 2);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB")), first);
  // The refused entry must not be linked, or it would hide the first definition or damage the
  // chain.
  EXPECT_EQ(second->link, nullptr);
  EXPECT_TRUE(Codes().empty());
  Pass2();
  Define("LAB", 3);
  EXPECT_EQ(Codes(), std::vector<int>{15});
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB")), first);
  // Names are 6 characters: the scanner cuts longer ones, so these are one symbol.
  Define("LABEL1", 4);
  Define("LABEL1", 5);
  EXPECT_EQ(Codes(), (std::vector<int>{15, 15}));
}

TEST_F(SymbolTableTest, RegisterPattern) {
  struct Case {
    std::string name;
    bool matches;
    int value;
    int regClass;
  };
  // A match is R or P followed by at least one digit and nothing else but trailing blanks or a
  // tab. The number is kept in 16 bits, so 99999 becomes 99999 - 65536 = 34463. The class is 0 for
  // R and 1 for P.
  const std::vector<Case> cases = {
      {"R12", true, 12, 0},   {"P5", true, 5, 1},         {"R0", true, 0, 0},
      {"P255", true, 255, 1}, {"R12345", true, 12345, 0}, {"R99999", true, 34463, 0},
      {"R", false, 0, 0},     {"P", false, 0, 0},         {"R1A", false, 0, 0},
      {"RA1", false, 0, 0},   {"X12", false, 0, 0},       {"R1 2", false, 0, 0},
      {"R1\t", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolEntry* e = LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6(c.name));
    // Recording is off here, so a name that misses both the table and the pattern gives null
    // instead of a new undefined entry.
    if (!c.matches) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    // Every match returns this one entry, filled in anew, so its name and value hold only until
    // the next register lookup.
    ASSERT_EQ(e, as.symbols.registerTemplate);
    EXPECT_EQ(View(e->name), View(MakeName6(c.name)));
    EXPECT_EQ(e->value, c.value);
    EXPECT_EQ(e->regClass, c.regClass);
    EXPECT_EQ(e->kind, SymbolKind::kRegister);
    EXPECT_TRUE(e->isAbsolute);
  }
}

TEST_F(SymbolTableTest, RegisterNamesNeverBecomeEntries) {
  Pass2();
  SymbolEntry* r = LookupSymbol(as.symbols, RecordingOf(as), false, MakeName6("R7"));
  EXPECT_EQ(r, as.symbols.registerTemplate);
  int h = HashName(MakeName6("R7"));
  // Nothing else hashes to this chain, so an empty head shows that the template was not linked in,
  // even with recording on.
  EXPECT_EQ(as.symbols.heads[h], nullptr);
  // An entered name wins over the pattern.
  SymbolEntry* own = Define("R8", 100);
  // The chains are searched before the pattern is tried; the other way round, R8 would come back
  // as the template with value 8.
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("R8")), own);
}

TEST_F(SymbolTableTest, Pass1FindsNothingNewAndPass2CreatesUndefinedEntries) {
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW")), nullptr);
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("NEW"))], nullptr);
  Pass2();
  SymbolEntry* e = LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, SymbolKind::kUndefined);
  EXPECT_TRUE(e->attrUndf);
  EXPECT_FALSE(e->attrRel || e->attrRef || e->attrDef || e->attrStr || e->attrMac);
  EXPECT_EQ(e->textLength, 0);
  EXPECT_EQ(e->references, nullptr);
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("NEW"))], e);
  // The second lookup has to find the entry the first one made, or each use of an undefined name
  // would add another.
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW")), e);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(SymbolTableTest, CrossReferenceOccurrences) {
  SymbolEntry* lab = Define("LAB", 1);
  Pass2();
  // Without option X nothing is collected.
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB"));
  EXPECT_EQ(lab->references, nullptr);

  as.module.optionFlags[kOptX] = true;
  as.line.linePrefix = ' ';
  as.line.lineNumber = 3;
  // The third argument tells a use (true) from a definition (false), and it ends up inverted in
  // isDefinition, as checked below.
  LookupSymbol(as.symbols, RecordingOf(as), false, MakeName6("LAB"));
  as.line.linePrefix = 'A';
  as.line.lineNumber = 12;
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB"));
  // The lookup that creates an entry also records its occurrence, so the first use of an undefined
  // name is not lost.
  SymbolEntry* fresh = LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("FRESH"));
  // Registers are never recorded.
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("A"));
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("P5"));

  // Occurrences are chained newest first. Each holds its own copy of prefix and line number: the
  // older one still says 3 after the current line moved on to 12.
  ReferenceEntry* newest = lab->references;
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->linePrefix, 'A');
  EXPECT_EQ(newest->lineNumber, 12);
  EXPECT_FALSE(newest->isDefinition);
  ReferenceEntry* older = newest->next;
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->linePrefix, ' ');
  EXPECT_EQ(older->lineNumber, 3);
  EXPECT_TRUE(older->isDefinition);
  EXPECT_EQ(older->next, nullptr);

  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(fresh->references, nullptr);
  EXPECT_EQ(fresh->references->lineNumber, 12);
  EXPECT_EQ(as.symbols.a->references, nullptr);
  EXPECT_EQ(as.symbols.registerTemplate->references, nullptr);
}

TEST_F(SymbolTableTest, ReleaseKeepsOnlyTheRegisters) {
  // Release has to unlink DZ from the front and make A the head again, not just clear the chain.
  Define("DZ", 1);  // in the chain of A, in front of it
  Define("LAB", 2);
  // LAB gives 76 + 2 * 65 + 3 * 66 = 404 and CM gives 67 + 2 * 77 = 221; both leave 38 modulo 61,
  // so this chain holds two user symbols and must end up empty.
  Define("CM", 3);  // in the chain of LAB
  Pass2();
  as.module.optionFlags[kOptX] = true;
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB"));
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW"));
  ReleaseUserSymbols(as.symbols);
  int entries = 0;
  for (SymbolEntry* head : as.symbols.heads) {
    for (SymbolEntry* e = head; e != nullptr; e = e->link) {
      EXPECT_EQ(e->kind, SymbolKind::kRegister);
      ++entries;
    }
  }
  // Only A and B are in chains; the third owned entry counted below is the register template.
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("A"))], as.symbols.a);
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("B"))], as.symbols.b);
  EXPECT_EQ(as.symbols.owned.Size(), 3u);
  EXPECT_TRUE(as.symbols.ownedRefs.empty());
  // With recording still on, the lookup of LAB would create an undefined entry and never return
  // null.
  as.diag.recordingOn = false;
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB")), nullptr);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("B")), as.symbols.b);
}

/// "S0", "S1", ...: distinct names for many symbols.
std::string Numbered(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%d", prefix, i);
  return name;
}

TEST_F(SymbolTableTest, EntriesStayPutAsTheTableGrows) {
  // Far more symbols than one block of storage holds, and than the index has room
  // for at first; every entry keeps its place and is found.
  constexpr int kSymbols = 5000;
  // These pointers are kept across all the insertions. The chains and callers also hold plain
  // pointers, so growth must not move an entry.
  std::vector<SymbolEntry*> entries;
  for (int i = 0; i < kSymbols; ++i) {
    entries.push_back(Define(Numbered("S", i), static_cast<std::uint16_t>(i)));
  }
  for (int i = 0; i < kSymbols; ++i) {
    SCOPED_TRACE(i);
    const Name6 name = MakeName6(Numbered("S", i));
    EXPECT_EQ(entries[i]->name, name);
    EXPECT_EQ(entries[i]->value, i);
    EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, name), entries[i]);
  }
  EXPECT_EQ(as.symbols.owned.Size(), kSymbols + 3u);
}

TEST_F(SymbolTableTest, TheNextModuleGetsFreshEntries) {
  // Entries released at a module's end are used again, with nothing left of the
  // symbols they held.
  for (int i = 0; i < 300; ++i) {
    // OLD299 is exactly six characters long, so all 300 names stay distinct and none is refused as
    // a duplicate.
    SymbolEntry* e = Define(Numbered("OLD", i), 7);
    e->text = "a macro-time text longer than a short string";
    e->textLength = 44;
    e->textStorage = 2;
    e->attrRel = e->attrRef = e->attrDef = e->attrStr = e->attrMac = e->attrUndf = true;
    e->defMark = e->isUnsigned = e->predefined = e->isSecondary = true;
    e->regClass = 1;
    e->externalNumber = 9;
    // Any non-null pointer will do as a leftover to look for; the test never follows it.
    e->section = reinterpret_cast<SectionRecord*>(e);
  }
  ReleaseUserSymbols(as.symbols);
  const SymbolEntry fresh;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    // As many entries are requested as were released, so reused ones turn up among them. They are
    // not inserted, so sharing one name does no harm.
    SymbolEntry* e = NewSymbol(as.symbols, MakeName6("NEW"));
    EXPECT_EQ(e->name, MakeName6("NEW"));
    EXPECT_EQ(e->link, nullptr);
    EXPECT_EQ(e->references, nullptr);
    EXPECT_EQ(e->text, "");
    EXPECT_EQ(e->textLength, fresh.textLength);
    EXPECT_EQ(e->textStorage, fresh.textStorage);
    EXPECT_FALSE(e->attrRel || e->attrRef || e->attrDef || e->attrStr || e->attrMac || e->attrUndf);
    EXPECT_EQ(e->kind, SymbolKind::kUndefined);
    EXPECT_FALSE(e->defMark || e->isUnsigned || e->isAbsolute || e->predefined || e->isSecondary);
    EXPECT_EQ(e->regClass, 0);
    EXPECT_EQ(e->value, 0);
    EXPECT_EQ(e->section, nullptr);
    EXPECT_EQ(e->externalNumber, 0);
  }
  // The registers were kept and still work.
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("A")), as.symbols.a);
  EXPECT_EQ(as.symbols.a->kind, SymbolKind::kRegister);
  EXPECT_EQ(as.symbols.b->value, 1);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("R7"))->value, 7);
}

}  // namespace
}  // namespace zarn
