// The evaluator, the scanner's constants and pass 1's directives in combination:
// signs before terms, relocation counts over several terms, '#' and '(' inside
// longer expressions, the end of a line inside constants, and directive effects.
// Every expected value is worked out by hand from the source text of the case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "source/expression.h"
#include "support/expression_fixture.h"
#include "support/fixtures.h"
#include "support/listing_probe.h"
#include "support/pass1_fixture.h"

namespace zarn {
namespace {

/// Two labels in the program section (>10, >30), one in the data section (4) and
/// one external, looked at in pass 2 with every definition already reached.
class EvaluatorRules : public test::ExpressionFixture {
 protected:
  EvaluatorRules() {
    Label("L1", program, 0x10);
    Label("L2", program, 0x30);
    Label("L3", program, 0x05);
    Label("DL", data, 4);
    External("EXT", 1);
    as.loc.currentSection = program;
    Pass(2);
  }
};

struct EvalCase {
  std::string text;
  std::int32_t value;
  RelocKind reloc;
  bool known;
  int relocCount;
  std::vector<int> codes;
  Token tokenAfter;  // the token the evaluation stopped on
};

TEST_F(EvaluatorRules, SignsOperatorsAndRelocationCounts) {
  const std::vector<EvalCase> cases = {
      // A sign after + or - swaps the operator; after * or / it negates the term.
      {"2-+-L1", 0x12, RelocKind::kRelocatable, true, 1, {}, Token::kBlank},
      {"L2-+-L1", 0x40, RelocKind::kAbsolute, true, 2, {13}, Token::kBlank},
      {"L1+-L3", 0x0B, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"6*-2", -12, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"-6/-2", 3, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"1*-L1", -0x10, RelocKind::kRelocatable, true, 1, {}, Token::kBlank},
      {"-(3)", -3, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"+-+L1", -0x10, RelocKind::kAbsolute, true, -1, {13}, Token::kBlank},
      // "--" is a token of its own: it neither starts an operand nor is an operator.
      {"--5", 5, RelocKind::kAbsolute, true, 0, {20}, Token::kBlank},
      {"1--1", 1, RelocKind::kAbsolute, true, 0, {}, Token::kMinusMinus},
      // Relocation counted over several terms.
      {"L1-L2+L3", -0x1B, RelocKind::kRelocatable, true, 1, {}, Token::kBlank},
      {"L1+L2-L3", 0x3B, RelocKind::kRelocatable, true, 1, {}, Token::kBlank},
      {"L1-L2-L3", -0x25, RelocKind::kAbsolute, true, -1, {13}, Token::kBlank},
      {"-L1+L2", 0x20, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"L1+L2-DL", 0x40, RelocKind::kAbsolute, true, 2, {13, 13}, Token::kBlank},
      {"L2-L1*2", 0x40, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"L2-L1*L1", 0x20, RelocKind::kAbsolute, false, 0, {13}, Token::kBlank},
      {"1*L1+L2-L2", 0x10, RelocKind::kRelocatable, true, 1, {}, Token::kBlank},
      {"0*EXT", 0, RelocKind::kAbsolute, false, 0, {}, Token::kBlank},
      {"EXT*0", 0, RelocKind::kAbsolute, false, 1, {}, Token::kBlank},
      {"EXT/1+2", 2, RelocKind::kExternal, false, 1, {}, Token::kBlank},
      // '#' takes the whole rest, and the scanner is not advanced after it.
      {"-#1", 2, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"2-#1", 4, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"1+#2*3", -6, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"(#1)+1", -1, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"#(1)+1", -3, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"(#1)*(#0)", 2, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      {"#1,2", -2, RelocKind::kAbsolute, true, 0, {}, Token::kComma},
      {"#L2-L1", -0x21, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
      // '(' without ')' inside a longer expression.
      {"2*(1+2", 6, RelocKind::kAbsolute, true, 0, {36}, Token::kBlank},
      {"(1+2,3", 3, RelocKind::kAbsolute, true, 0, {36}, Token::kComma},
      {"((1+2)*3", 9, RelocKind::kAbsolute, true, 0, {36}, Token::kBlank},
      {"(1+2)3", 3, RelocKind::kAbsolute, true, 0, {}, Token::kNumber},
      // A bad first token is skipped once; what follows is read as the operand.
      {")+5", 5, RelocKind::kAbsolute, true, 0, {20}, Token::kBlank},
      {"!5", 5, RelocKind::kAbsolute, true, 0, {20}, Token::kBlank},
      {"**5", 0, RelocKind::kAbsolute, false, 0, {20}, Token::kNumber},
      {"1+*5", 1, RelocKind::kAbsolute, false, 0, {24}, Token::kBlank},
      // Constants of 65536 and more in every base keep their low 16 bits.
      {">10000", 0, RelocKind::kAbsolute, true, 0, {21}, Token::kBlank},
      {">FFFFF", 0xFFFF, RelocKind::kAbsolute, true, 0, {21}, Token::kBlank},
      {">1FFFF-1", 0xFFFE, RelocKind::kAbsolute, true, 0, {21}, Token::kBlank},
      {"?10000000000000000", 0, RelocKind::kAbsolute, true, 0, {21}, Token::kBlank},
      {"?11111111111111111", 0xFFFF, RelocKind::kAbsolute, true, 0, {21}, Token::kBlank},
      {"?1111111111111111", 0xFFFF, RelocKind::kAbsolute, true, 0, {}, Token::kBlank},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE("operand: [" + c.text + "]");
    ExprResult r = Eval(c.text);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.reloc, c.reloc);
    EXPECT_EQ(r.known, c.known);
    EXPECT_EQ(as.eval.relocCount, c.relocCount);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(as.scan.tokenKind, c.tokenAfter);
  }
}

/// The operand `text` placed so that its last character is in column 115.
std::string AtLineEnd(const std::string& text) {
  return std::string(115 - text.size(), ' ') + text;
}

TEST_F(EvaluatorRules, CharacterConstantsAtTheEndOfTheLine) {
  struct Case {
    std::string text;
    std::int32_t value;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"'A'", 65, {}},         // the closing quote in column 115
      {"1+'AB'", 16707, {}},   // as the last term
      {"'A", 65, {40}},        // the line ends before the closing quote
      {"'", 0, {40}},          // an opening quote in column 115
      {"'A''", 0x4127, {40}},  // a doubled quote at the end, then no closing quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operand: [" + c.text + "]");
    as.diag.diagnosticCount = 0;
    LoadLine(as.scan, AtLineEnd(c.text));
    NextChar(as.scan);
    NextToken(as.scan, as.diag);  // the blank run before the operand
    NextToken(as.scan, as.diag);
    ExprResult r;
    EvaluateExpression(as, r);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.reloc, RelocKind::kAbsolute);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(as.scan.tokenKind, Token::kBlank);
    EXPECT_TRUE(as.scan.collapseBlanks);
  }
}

}  // namespace
}  // namespace zarn

namespace zarn::test {
namespace {

class Pass1Rules : public ::testing::Test, public Pass1Run {
 protected:
  const SectionRecord* Program() const { return Section(SectionKind::kProgram); }
  const SectionRecord* Data() const { return Section(SectionKind::kData); }
};

// A label takes the location the directive's handler leaves: after a section
// switch or an origin it belongs to the new place.
TEST_F(Pass1Rules, LabelsOnDirectivesFollowTheHandler) {
  RunPass1(
      " NOP\n"
      " DSEG\n"
      " BYTE 1,2\n"
      "PL PSEG\n"
      "DL DSEG\n"
      "CL CSEG 'X'\n"
      " BYTE 9\n"
      "CL2 CSEG 'X'\n"  // the same common again: it resumes where it stands
      "AL AORG >200\n"
      " NOP\n"
      "DD DORG >300\n"
      " NOP\n"
      "RL RORG 4\n"  // absolute after AORG/DORG: the program section, not X
      "TL TITL 'HEAD'\n"
      "EL END\n");
  const SectionRecord* x = Section(SectionKind::kCommon, "X");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(IsLabel("PL", 1, Program()));
  EXPECT_TRUE(IsLabel("DL", 2, Data()));
  EXPECT_TRUE(IsLabel("CL", 0, x));
  EXPECT_TRUE(IsLabel("CL2", 1, x));
  EXPECT_TRUE(IsLabel("AL", 0x200, nullptr));
  EXPECT_TRUE(IsLabel("DD", 0x300, nullptr));
  EXPECT_TRUE(IsLabel("RL", 4, Program()));
  EXPECT_TRUE(IsLabel("TL", 4, Program()));
  EXPECT_TRUE(IsLabel("EL", 4, Program()));
  EXPECT_EQ(Program()->size, 4);
  EXPECT_EQ(Data()->size, 2);
  EXPECT_EQ(x->size, 1);
  EXPECT_EQ(as.loc.absoluteHighWater, 0x301);
}

TEST_F(Pass1Rules, DeclarationsOfEveryKindCombination) {
  RunPass1(
      " REF X1\n"
      " DEF X1\n"  // an external stays external, without the DEF marks
      " SREF S1\n"
      " REF S1\n"  // the last declaration decides: primary
      "X1 NOP\n"   // a label on an external defines nothing
      " DEF D1,D1\n"
      "D1 EQU 5\n"  // named by DEF: now defined, still marked
      " REF D1\n"   // a defined name stays defined
      "AFTER NOP\n");
  const SymbolEntry* x1 = Symbol("X1");
  ASSERT_NE(x1, nullptr);
  EXPECT_EQ(x1->kind, SymbolKind::kExternal);
  EXPECT_FALSE(x1->attrDef);
  EXPECT_TRUE(x1->attrRef);
  const SymbolEntry* s1 = Symbol("S1");
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->kind, SymbolKind::kExternal);
  EXPECT_FALSE(s1->isSecondary);
  EXPECT_TRUE(IsLabel("D1", 5, nullptr));
  EXPECT_TRUE(Symbol("D1")->defMark);
  EXPECT_TRUE(Symbol("D1")->attrDef);
  EXPECT_FALSE(Symbol("D1")->attrRef);
  EXPECT_TRUE(IsLabel("AFTER", 1, Program()));
}

TEST_F(Pass1Rules, ReservationsStopAtTheTopOfMemory) {
  RunPass1(
      " AORG >FFF0\n"
      "A1 BSS >F\n"  // up to >FFFF: reserved
      "A2 BSS 1\n"   // would pass >FFFF: nothing
      "A3 BES 1\n"
      "A4\n");
  EXPECT_TRUE(IsLabel("A1", 0xFFF0, nullptr));
  EXPECT_TRUE(IsLabel("A2", 0xFFFF, nullptr));
  EXPECT_TRUE(IsLabel("A3", 0xFFFF, nullptr));
  EXPECT_TRUE(IsLabel("A4", 0xFFFF, nullptr));
}

// In pass 2 a name is known only once its defining statement has been reached, so
// the directives that need a known value reject forward references; pass 1 found
// nothing for them either, so the locations agree.
TEST(ForwardReferences, DirectivesNeedAKnownValue) {
  const Outputs out = AssembleSource(
      "BACK EQU 2\n"
      " AORG FWD\n"
      " BSS FWD\n"
      "X EQU FWD+1\n"
      "Y BSS BACK\n"
      "Z NOP\n"
      "FWD EQU >100\n"
      " END\n");
  struct Case {
    std::string source;
    std::string location;
    std::vector<std::string> diagnostics;
  };
  const std::vector<Case> cases = {
      {" AORG FWD", "0000", {"ABSOLUTE VALUE REQUIRED"}},
      {" BSS FWD", "0000", {"INVALID EXPRESSION"}},
      {"X EQU FWD+1", "", {"INVALID EXPRESSION"}},
      {"Y BSS BACK", "0000", {}},
      {"Z NOP", "0002", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Listed l = StatementIn(out.listing, c.source);
    ASSERT_TRUE(l.found);
    EXPECT_EQ(l.location, c.location);
    EXPECT_EQ(l.diagnostics, c.diagnostics);
  }
}

}  // namespace
}  // namespace zarn::test
