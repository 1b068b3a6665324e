// Pass-2 directive and encoder rules that need a statement in a particular place:
// which diagnostics a statement gets, in what order, and what it leaves behind for
// the statements after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "support/listing_probe.h"

namespace zarn::test {
namespace {

struct Case {
  std::string source;  // the whole source; END is added
  std::string line;    // the statement looked at
  std::string object;
  std::vector<std::string> diagnostics;
};

void CheckAll(const std::vector<Case>& cases) {
  for (const auto& c : cases) ExpectStatement(c.source, c.line, {c.object, c.diagnostics});
}

TEST(Pass2RulesQuotedOperands, TrailingCheckOnlyWithoutEarlierDiagnostics) {
  CheckAll({
      // A missing blank counts as a diagnostic of the statement.
      {"       TITL,'T'X\n", "       TITL,'T'X", "", {"BLANK MISSING"}},
      {"       IDT,'N'X\n", "       IDT,'N'X", "", {"BLANK MISSING"}},
      {"       IDT  'N' X\n", "       IDT  'N' X", "", {}},
      // After the name of IDT only a blank may stand.
      {"       IDT  'N'\tX\n", "       IDT  'N'\tX", "", {"WARNING - TRAILING OPERAND(S)"}},
      // CSEG checks the character after its operand whatever came before.
      {"       CSEG,'C'X\n",
       "       CSEG,'C'X",
       "",
       {"BLANK MISSING", "WARNING - TRAILING OPERAND(S)"}},
  });
  // TITL accepts a tab as well, so its line stays unlisted.
  const Outputs titled = AssembleSource("       TITL 'T'\tX\n       END\n");
  EXPECT_FALSE(StatementIn(titled.listing, "       TITL 'T'\tX").found) << titled.listing;
}

TEST(Pass2RulesEquate, FailedValueTestsLeaveTheLabelUnmarked) {
  // The mark is set only when the value tests pass, so a second definition of the
  // name is compared with pass 1's value instead of being a duplicate.
  CheckAll({
      {"V      EQU  60000+60000\nV      NOP\n",
       "V      EQU  60000+60000",
       "D4C0",
       {"VALUE TRUNCATED"}},
      {"V      EQU  60000+60000\nV      NOP\n",
       "V      NOP",
       "00",
       {"PASS1/PASS2 OPERAND CONFLICT"}},
      {"V      EQU  LATER\nLATER  EQU  1\nV      NOP\n",
       "V      NOP",
       "00",
       {"PASS1/PASS2 OPERAND CONFLICT"}},
      {"V      EQU  5\nV      NOP\n", "V      NOP", "00", {"DUPLICATE DEFINITION"}},
      // Out of range and unknown: only the range test speaks.
      {"V      EQU  60000+60000+LATER\nLATER  EQU  1\n",
       "V      EQU  60000+60000+LATER",
       "D4C1",
       {"VALUE TRUNCATED"}},
  });
}

TEST(Pass2RulesOption, ListEndsAfterAComma) {
  CheckAll({
      {"       OPTION B,\n", "       OPTION B,", "", {"SYMBOL REQUIRED"}},
      {"       OPTION $X\n", "       OPTION $X", "", {"INVALID OPTION"}},
      {"       OPTION Q,Z\n", "       OPTION Q,Z", "", {"INVALID OPTION", "INVALID OPTION"}},
  });
}

TEST(Pass2RulesNameLists, SeparatorsAfterEachName) {
  CheckAll({
      {"L      NOP\nM      NOP\n       DEF  L)M\n",
       "       DEF  L)M",
       "",
       {"COMMA MISSING", "WARNING - TRAILING OPERAND(S)"}},
      {"L      NOP\n       DEF  L,NOSUCH,L\n", "       DEF  L,NOSUCH,L", "", {"UNDEFINED SYMBOL"}},
      {"       REF  X\n       SREF X,A\n",
       "       SREF X,A",
       "",
       {"SYMBOL USED IN BOTH REF AND DEF"}},
  });
}

TEST(Pass2RulesCopy, MissingNameKeepsTheNumbering) {
  MemoryHost host = MakeHost();
  host.files["T.ASM"] =
      "       COPY\n"
      "L      COPY NOFILE.ASM\n"
      "       NOP\n"
      "       COPY INC.ASM\n"
      "       END\n";
  host.files["INC.ASM"] = "       BYTE 2\n";
  Assemble(host, {"T;"});
  const std::string listing = host.files["T.LST"];
  const Listed missing = StatementIn(listing, "       COPY");
  EXPECT_EQ(std::vector<std::string>{"COPY FILENAME MISSING"}, missing.diagnostics);
  EXPECT_EQ(std::vector<std::string>{"COPY FILE OPEN ERROR"},
            StatementIn(listing, "L      COPY NOFILE.ASM").diagnostics);
  // Neither failed COPY numbers lines or uses up a prefix letter.
  EXPECT_NE(std::string::npos, listing.find(" 0003 0000   00         NOP\n")) << listing;
  EXPECT_NE(std::string::npos, listing.find("A0001 0001   02         BYTE 2\n")) << listing;
  EXPECT_NE(std::string::npos, listing.find(" 0005                   END\n")) << listing;
}

TEST(Pass2RulesEnd, AbsoluteEntryAfterOrigin) {
  const Outputs out = AssembleSource("       AORG >100\nS      NOP\n       END  S\n");
  EXPECT_NE(std::string::npos, out.object.find("10100")) << out.object;
  EXPECT_EQ(std::string::npos, out.object.find("20100")) << out.object;
}

TEST(Pass2RulesText, FiftyTwoCharactersFit) {
  const std::string line = "       TEXT '" + std::string(52, 'Y') + "'";
  const Outputs out = AssembleSource(line + "\nZ      DATA Z\n       END\n");
  EXPECT_TRUE(StatementIn(out.listing, line).diagnostics.empty());
  const Listed after = StatementIn(out.listing, "Z      DATA Z");
  EXPECT_EQ("0034", after.location);
  EXPECT_TRUE(after.diagnostics.empty());
}

TEST(Pass2RulesEncoder, MoreOperandFaults) {
  CheckAll({
      {"       BR   $\n", "       BR   $", "8C 0000'", {"SYNTAX ERROR"}},
      {"       MOVD R4\n", "       MOVD R4", "98 04 00", {"OPERAND MISSING"}},
      {"       BTJO %1,R5\n",
       "       BTJO %1,R5",
       "76 01 05 00",
       {"OPERAND MISSING", "INVALID EXPRESSION"}},
      {"       CSEG 'C1'\nL      NOP\n       CEND\n       CSEG 'C2'\n       JMP  L\n",
       "       JMP  L",
       "E0 00",
       {"INVALID EXPRESSION"}},
      {"       CSEG 'C1'\nL      NOP\n       JMP  L\n", "       JMP  L", "E0 FD", {}},
      {"       DSEG\nL      NOP\n       JMP  L\n", "       JMP  L", "E0 FD", {}},
      {"       LDA  *HERE\nHERE   NOP\n", "       LDA  *HERE", "9A 00", {"INVALID EXPRESSION"}},
      {"       MOVP %1,A\n", "       MOVP %1,A", "A2 01 00", {"INVALID REGISTER VALUE"}},
  });
}

TEST(Pass2RulesEncoder, ExternalImmediateCarriesItsNumber) {
  const Outputs out =
      AssembleSource("       REF  X1,X2\n       MOV  %X2,A\n       MOV  %X1,B\n       END\n");
  EXPECT_EQ("22 00", StatementIn(out.listing, "       MOV  %X2,A").object);
  // The externals are numbered in the order the header writes them: X1 0, X2 1.
  EXPECT_NE(std::string::npos,
            out.object.find("40000X1    40000X2    A0000*22@00010000*52@00000000"))
      << out.object;
}

TEST(Pass2RulesReserve, SizeNearTheTopOfTheValueRangeIsRejected) {
  // 2147483647 past location 1 is far beyond 65535, however the sum is computed.
  const std::string line = "       BSS  65535*32768+32767";
  const Outputs out = AssembleSource("       NOP\n" + line + "\nZ      DATA Z\n       END\n");
  EXPECT_EQ(std::vector<std::string>{"INVALID EXPRESSION"},
            StatementIn(out.listing, line).diagnostics);
  const Listed after = StatementIn(out.listing, "Z      DATA Z");
  EXPECT_EQ("0001", after.location);
  EXPECT_TRUE(after.diagnostics.empty());
}

TEST(Pass2RulesTitle, TitleTakenEvenWithDiagnostics) {
  const Outputs out =
      AssembleSource("       NOP\n       TITL 'ABC\n       PAGE\n       NOP\n       END\n");
  EXPECT_EQ((std::vector<std::string>{"CLOSE QUOTE MISSING", "WARNING - STRING TRUNCATED"}),
            StatementIn(out.listing, "       TITL 'ABC").diagnostics);
  EXPECT_NE(std::string::npos, out.listing.find("\nABC" + std::string(62, ' ') + "PAGE 0002\n"))
      << out.listing;
}

}  // namespace
}  // namespace zarn::test
