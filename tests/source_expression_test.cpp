// The expression evaluator: values, relocation, Known and diagnostics of every rule,
// in pass 2 and in the silent pass 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "source/expression.h"
#include "support/expression_fixture.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

// Evaluates operand texts against a small symbol table that the constructor fills, then checks
// value, relocation, base, known flag, recorded codes and where the scanner stops. The constructor
// leaves the fixture in pass 2 with the location counter at 0x100 in the data section, so "$" is
// relocatable there. Tests that need pass 1, absolute mode or condition mode change that shared
// state before they call Eval. Results also stay behind in the evaluator, scanner and symbol
// table, where some tests read them.
class ExpressionTest : public test::ExpressionFixture {
 protected:
  ExpressionTest() {
    Label("LABEL1", program, 0x10);
    Label("LABEL2", program, 0x30);
    Label("DLAB", data, 4);
    Label("NOSEC", nullptr, 0x50);
    // With defMark cleared the label counts as not yet reached in pass 2, so its value 0x40 comes
    // back with known false; in pass 1 the same entry is known.
    Label("FWD", program, 0x40)->defMark = false;
    External("EXT", 1);
    External("EXT2", 2);
    // The register class comes back as the base of an absolute result. "PORT+1" keeps 1 from its
    // left operand, while "1+PORT" gives 0.
    Absolute("PORT", 5, true)->regClass = 1;
    // The last argument selects how the 16-bit value is read: the same 0xFFFF evaluates to -1 for
    // NEG and to 65535 for BIG.
    Absolute("NEG", 0xFFFF, false);
    Absolute("BIG", 0xFFFF, true);
    Symbol("UNDEF")->attrUndf = true;
    as.loc.locationCounter = 0x100;
    as.loc.currentSection = data;
    Pass(2);
  }
};

// The meaning of base follows reloc: 2 or 3 for the program or data section, the external's number
// for an external. An absolute result can carry one too, as "LABEL2-LABEL1" does with 2.
struct Case {
  std::string text;
  std::int32_t value;
  RelocKind reloc;
  int base;
  bool known;
  std::vector<int> codes;
};

TEST_F(ExpressionTest, ValuesRelocationAndDiagnostics) {
  // Operators apply strictly left to right, so "2+3*4" is 5*4 = 20, but "#" complements all that
  // follows it: "#1+2" is the complement of 3, -4. Constants are cut to 16 bits ("65540" leaves 4,
  // with code 21), sums are not (">FFFF+1" is 65536). A product or quotient that cannot be
  // relocated keeps its left operand, records 13 and is not known: "3*LABEL1" stays 3. That check
  // precedes the one for a zero divisor, so "LABEL1/0" gives 13 and not 42.
  const std::vector<Case> cases = {
      // Equal precedence, left to right; signed division truncates toward zero.
      {"2+3*4", 20, RelocKind::kAbsolute, 0, true, {}},
      {"2*(3+4)", 14, RelocKind::kAbsolute, 0, true, {}},
      {"10/3", 3, RelocKind::kAbsolute, 0, true, {}},
      {"-7/2", -3, RelocKind::kAbsolute, 0, true, {}},
      {"7/-2", -3, RelocKind::kAbsolute, 0, true, {}},
      {"-5", -5, RelocKind::kAbsolute, 0, true, {}},
      {"5-3-1", 1, RelocKind::kAbsolute, 0, true, {}},
      {"5-+-1", 6, RelocKind::kAbsolute, 0, true, {}},
      {"2*-3", -6, RelocKind::kAbsolute, 0, true, {}},
      {"5/0", 5, RelocKind::kAbsolute, 0, true, {42}},
      {"'AB'+1", 16707, RelocKind::kAbsolute, 0, true, {}},
      {">FFFF+1", 65536, RelocKind::kAbsolute, 0, true, {}},
      {"65535", 65535, RelocKind::kAbsolute, 0, true, {}},
      {"65540", 4, RelocKind::kAbsolute, 0, true, {21}},
      // Symbols: signed or unsigned values, registers and ports.
      {"NEG", -1, RelocKind::kAbsolute, 0, true, {}},
      {"-NEG", 1, RelocKind::kAbsolute, 0, true, {}},
      {"BIG", 65535, RelocKind::kAbsolute, 0, true, {}},
      {"A", 0, RelocKind::kAbsolute, 0, true, {}},
      {"B+1", 2, RelocKind::kAbsolute, 0, true, {}},
      {"R5", 5, RelocKind::kAbsolute, 0, true, {}},
      {"P5", 5, RelocKind::kAbsolute, 1, true, {}},
      {"PORT", 5, RelocKind::kAbsolute, 1, true, {}},
      {"PORT+1", 6, RelocKind::kAbsolute, 1, true, {}},
      {"1+PORT", 6, RelocKind::kAbsolute, 0, true, {}},
      // Section-relative terms.
      {"LABEL1+2", 0x12, RelocKind::kRelocatable, 2, true, {}},
      {"2+LABEL1", 0x12, RelocKind::kRelocatable, 2, true, {}},
      {"LABEL1-2", 0x0E, RelocKind::kRelocatable, 2, true, {}},
      {"NOSEC", 0x50, RelocKind::kRelocatable, 2, true, {}},
      {"DLAB", 4, RelocKind::kRelocatable, 3, true, {}},
      {"LABEL2-LABEL1", 0x20, RelocKind::kAbsolute, 2, true, {}},
      {"LABEL2-LABEL1+LABEL1", 0x30, RelocKind::kRelocatable, 2, true, {}},
      {"LABEL1+LABEL2", 0x40, RelocKind::kAbsolute, 2, true, {13}},
      {"DLAB-LABEL1", 4, RelocKind::kRelocatable, 3, true, {13}},
      {"-LABEL1", -0x10, RelocKind::kAbsolute, 2, true, {13}},
      {"5-LABEL1", -11, RelocKind::kAbsolute, 2, true, {13}},
      {"1*LABEL1", 0x10, RelocKind::kRelocatable, 2, true, {}},
      {"0*LABEL1", 0, RelocKind::kAbsolute, 0, true, {}},
      {"3*LABEL1", 3, RelocKind::kAbsolute, 0, false, {13}},
      {"LABEL1*1", 0x10, RelocKind::kRelocatable, 2, true, {}},
      {"LABEL1*0", 0, RelocKind::kAbsolute, 2, true, {}},
      {"LABEL1*2", 0x10, RelocKind::kRelocatable, 2, false, {13}},
      {"LABEL1*LABEL2", 0x10, RelocKind::kRelocatable, 2, false, {13}},
      {"LABEL1/1", 0x10, RelocKind::kRelocatable, 2, true, {}},
      {"LABEL1/2", 0x10, RelocKind::kRelocatable, 2, false, {13}},
      {"LABEL1/0", 0x10, RelocKind::kRelocatable, 2, false, {13}},
      {"32/LABEL1", 32, RelocKind::kAbsolute, 0, false, {13}},
      {"(LABEL1)+1", 0x11, RelocKind::kRelocatable, 2, true, {}},
      {"(LABEL2-LABEL1)*2", 0x40, RelocKind::kAbsolute, 2, true, {}},
      {"$", 0x100, RelocKind::kRelocatable, 3, true, {}},
      {"$+2", 0x102, RelocKind::kRelocatable, 3, true, {}},
      {"$-DLAB", 0xFC, RelocKind::kAbsolute, 3, true, {}},
      {"$-LABEL1", 0x100, RelocKind::kRelocatable, 3, true, {13}},
      // A forward reference in pass 2 has its pass-1 value but is not known.
      {"FWD", 0x40, RelocKind::kRelocatable, 2, false, {}},
      {"FWD-LABEL1", 0x30, RelocKind::kAbsolute, 2, false, {}},
      // Externals.
      {"EXT", 0, RelocKind::kExternal, 1, false, {}},
      {"EXT+4", 4, RelocKind::kExternal, 1, false, {}},
      {"4+EXT", 4, RelocKind::kExternal, 1, false, {}},
      {"EXT2-1", -1, RelocKind::kExternal, 2, false, {}},
      {"EXT+EXT2", 0, RelocKind::kExternal, 1, false, {13}},
      {"EXT-EXT", 0, RelocKind::kExternal, 1, false, {13}},
      {"LABEL1+EXT", 0x10, RelocKind::kRelocatable, 2, false, {13}},
      {"-EXT", 0, RelocKind::kAbsolute, 1, false, {13}},
      {"1*EXT", 0, RelocKind::kExternal, 1, false, {}},
      // Ones' complement of the whole rest of the expression.
      {"#0", -1, RelocKind::kAbsolute, 0, true, {}},
      {"#1+2", -4, RelocKind::kAbsolute, 0, true, {}},
      {"3+#1", 1, RelocKind::kAbsolute, 0, true, {}},
      {"#LABEL1", -17, RelocKind::kRelocatable, 2, true, {11}},
      {"#EXT", -1, RelocKind::kExternal, 1, false, {11}},
      // Undefined names and syntax faults keep going with 0.
      {"UNDEF", 0, RelocKind::kAbsolute, 0, false, {41}},
      {"NOSUCH+1", 1, RelocKind::kAbsolute, 0, false, {41}},
      {"(1+2", 3, RelocKind::kAbsolute, 0, true, {36}},
      {"5+", 5, RelocKind::kAbsolute, 0, false, {24}},
      {"5*,", 0, RelocKind::kAbsolute, 0, false, {24}},
      {"", 0, RelocKind::kAbsolute, 0, false, {20}},
      {",5", 0, RelocKind::kAbsolute, 0, false, {20}},
      {"@5", 5, RelocKind::kAbsolute, 0, true, {20}},
      {"X.Y", 0, RelocKind::kAbsolute, 0, false, {20}},
      // A lone $ in operator position combines nothing; its term is still read.
      {"5$+3", 5, RelocKind::kAbsolute, 0, true, {}},
      {"5$", 5, RelocKind::kAbsolute, 0, false, {24}},
      {"5$(UNDEF)", 5, RelocKind::kAbsolute, 0, false, {41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operand: [" + c.text + "]");
    // The codes expected are those of this operand alone, so the loop relies on each Eval starting
    // with an empty record.
    ExprResult r = Eval(c.text);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.reloc, c.reloc);
    EXPECT_EQ(r.base, c.base);
    EXPECT_EQ(r.known, c.known);
    EXPECT_EQ(Codes(), c.codes);
  }
}

TEST_F(ExpressionTest, RelocCount) {
  // Section-relative terms count with their sign: "LABEL2-LABEL1" is 1-1 = 0 and "5-LABEL1" is 0-1
  // = -1. In the table above, the operands that end at 2 or -1 are the ones that record 13.
  const std::vector<std::pair<std::string, int>> cases = {
      {"LABEL1+2", 1},  {"2+LABEL1", 1}, {"LABEL2-LABEL1", 0},
      {"-LABEL1", -1},  {"1*LABEL1", 1}, {"LABEL1+LABEL2", 2},
      {"5-LABEL1", -1}, {"7", 0},        {"(LABEL1)", 1},
  };
  for (const auto& [text, count] : cases) {
    SCOPED_TRACE("operand: [" + text + "]");
    Eval(text);
    EXPECT_EQ(as.eval.relocCount, count);
  }
}

TEST_F(ExpressionTest, Pass1IsSilentAndKnowsDefinedSymbols) {
  // Replaces the pass 2 set by the constructor. Only the codes fall silent: "LABEL1*2" still comes
  // back as not known.
  Pass(1);
  const std::vector<Case> cases = {
      {"NOSUCH+1", 1, RelocKind::kAbsolute, 0, false, {}},
      {"FWD", 0x40, RelocKind::kRelocatable, 2, true, {}},
      {"5/0", 5, RelocKind::kAbsolute, 0, true, {}},
      {"LABEL1*2", 0x10, RelocKind::kRelocatable, 2, false, {}},
      {"65540", 4, RelocKind::kAbsolute, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operand: [" + c.text + "]");
    ExprResult r = Eval(c.text);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.reloc, c.reloc);
    EXPECT_EQ(r.base, c.base);
    EXPECT_EQ(r.known, c.known);
    EXPECT_EQ(Codes(), c.codes);
  }
  // Pass 1 must not enter the unknown name. The whole hash chain has to be empty here, so a
  // fixture symbol that shares this bucket would break the check.
  EXPECT_EQ(as.symbols.heads[HashName(MakeName6("NOSUCH"))], nullptr);
}

TEST_F(ExpressionTest, AbsoluteModeMakesTheLocationAbsolute) {
  // The current section is still data; the mode alone turns "$" from relocatable to absolute, with
  // the value 0x100+1 unchanged by it.
  as.loc.absoluteMode = true;
  ExprResult r = Eval("$+1");
  EXPECT_EQ(r.value, 0x101);
  EXPECT_EQ(r.reloc, RelocKind::kAbsolute);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ExpressionTest, LeavesTheScannerOnTheTokenThatEndedIt) {
  struct Stop {
    std::string text;
    Token kind;
    char current;
  };
  // The scanner is one character ahead of its token: after "1+2,X" the comma is the token and 'X'
  // the current character. Past the end of the text that character is a blank, as "2+3)" shows.
  const std::vector<Stop> cases = {
      {"1+2,X", Token::kComma, 'X'}, {"(1)+2 X", Token::kBlank, 'X'}, {"2+3)", Token::kRParen, ' '},
      {"X>1", Token::kGreater, '1'}, {"#1+2,Y", Token::kComma, 'Y'},  {"A=B", Token::kEqual, 'B'},
  };
  for (const Stop& c : cases) {
    SCOPED_TRACE("operand: [" + c.text + "]");
    Eval(c.text);
    EXPECT_EQ(as.scan.tokenKind, c.kind);
    EXPECT_EQ(as.scan.currentChar, c.current);
  }
}

TEST_F(ExpressionTest, ConditionModeTakesGreaterThanAsComparison) {
  // After "=" a '>' would start a hexadecimal constant; in a condition it compares.
  ExprResult r = Eval("(5=>3");
  // The "=" stands where ")" was due and is stepped over, so the token left is the one after it:
  // here the constant >3.
  EXPECT_EQ(r.value, 5);
  EXPECT_EQ(as.scan.tokenKind, Token::kNumber);
  EXPECT_EQ(as.scan.tokenValue, 3);

  // The flag has to be set before Eval, since it changes how the character after "=" is scanned.
  as.eval.conditionMode = true;
  r = Eval("(5=>3");
  EXPECT_EQ(r.value, 5);
  EXPECT_EQ(Codes(), std::vector<int>{36});
  EXPECT_EQ(as.scan.tokenKind, Token::kGreater);
  EXPECT_EQ(as.scan.currentChar, '3');
}

TEST_F(ExpressionTest, UndefinedNameIsReportedOnceAndEnteredInPass2) {
  Eval("NEWSYM+NEWSYM");
  // Each use of the name records its own 41; it is the table entry that must not be doubled.
  EXPECT_EQ(Codes(), (std::vector<int>{41, 41}));
  int entries = 0;
  // Walks the chain to its end, because other names may share the bucket and a second NEWSYM entry
  // could sit behind the first.
  for (SymbolEntry* e = as.symbols.heads[HashName(MakeName6("NEWSYM"))]; e != nullptr;
       e = e->link) {
    if (e->name != MakeName6("NEWSYM")) continue;
    EXPECT_EQ(e->kind, SymbolKind::kUndefined);
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace zarn
