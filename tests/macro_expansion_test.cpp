// Macro expansion: the binding of call operands to parameters, the expansion loop
// in pass 1 (sizes, nesting, damaged bodies), and whole runs of sources with macros
// compared with their expected listing, object module and $NLIB.DAT.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "pass1/pass_one.h"
#include "source/scanner.h"
#include "source/symbols.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "tables/mnemonics.h"

namespace zarn {
namespace {

constexpr int kAny = -99999;  // a number the case does not check

struct Bound {
  std::string text;
  int length;
  int number;         // kAny: not checked
  std::string flags;  // P present, L list, D direct, I indirect, X indexed, A autoincrement
};

std::string Flags(const MacroVariable& v) {
  static constexpr struct {
    int flag;
    char letter;
  } kLetters[] = {{kPresent, 'P'},  {kList, 'L'},    {kDirect, 'D'},
                  {kIndirect, 'I'}, {kIndexed, 'X'}, {kAutoIncrement, 'A'}};
  std::string s;
  for (const auto& l : kLetters) {
    if (v.attributes[l.flag]) s += l.letter;
  }
  return s;
}

class BindTest : public ::testing::Test {
 protected:
  MemoryHost host;
  Assembly as{host};
  std::unique_ptr<VariableTable> table = std::make_unique<VariableTable>();

  void SetUp() override {
    InitSymbolTable(as.symbols);
    as.pass = 2;
    as.diag.recordingOn = true;
    as.macros.currentTable = table.get();
  }

  /// Parses the call line `       M    <operands>` and binds its operands.
  void Bind(const std::string& operands, int parameterCount) {
    LoadLine(as.scan, "LBL    M    " + operands);
    NextChar(as.scan);
    Diagnostics quiet;
    ParseStatementHead(as.scan, quiet);
    BindParameters(as, parameterCount);
  }
};

struct BindCase {
  std::string operands;
  int parameterCount;
  std::vector<Bound> expected;  // parameters 1, 2, ...
};

TEST_F(BindTest, OperandsBecomeParameters) {
  const std::vector<BindCase> cases = {
      {"1,2,3", 3, {{"1", 1, 1, "P"}, {"2", 1, 2, "P"}, {"3", 1, 3, "P"}}},
      {"5,6,7", 2, {{"5", 1, 5, "P"}, {"6,7", 3, 2, "PL"}}},
      {"9,(1,2) COMMENT", 3, {{"9", 1, 9, "P"}, {"1,2", 3, 2, "PL"}, {"COMMENT", 7, kAny, "P"}}},
      {"9,(1,2)  COMMENT", 3, {{"9", 1, 9, "P"}, {"1,2", 3, 2, "PL"}, {"", 0, 0, ""}}},
      {"(1,2,3)", 1, {{"1,2,3", 5, 3, "PL"}}},
      {"()", 1, {{"", 0, 0, "L"}}},
      {"(1,2),3", 1, {{"1,2),", 5, 3, "PL"}}},
      {"*R5+", 1, {{"*R5+", 4, kAny, "PA"}}},
      {"*R5", 1, {{"*R5", 3, 5, "PI"}}},
      {"@TAB", 1, {{"@TAB", 4, kAny, "PD"}}},
      {"@TAB(B)", 1, {{"@TAB(B)", 7, kAny, "PX"}}},
      {"T(3),4", 2, {{"T(3)", 4, kAny, "PX"}, {"4", 1, 4, "P"}}},
      {"(1)2", 1, {{"(1)2", 4, kAny, "PX"}}},
      {"'A B',C", 2, {{"'A B'", 5, kAny, "P"}, {"C", 1, kAny, "P"}}},
      {"'A,B'", 2, {{"'A", 2, kAny, "P"}, {"B'", 2, kAny, "P"}}},
      {"1,,3", 3, {{"1", 1, 1, "P"}, {"", 0, kAny, ""}, {"3", 1, 3, "P"}}},
      {"1\t2", 2, {{"1", 1, 1, "P"}, {"2", 1, 2, "P"}}},
      {"1, 2", 2, {{"1", 1, 1, "P"}, {"", 0, 0, ""}}},
      {">FFFF", 1, {{">FFFF", 5, -1, "P"}}},
      {"1", 3, {{"1", 1, 1, "P"}, {"", 0, 0, ""}, {"", 0, 0, ""}}},
      {"1,2", 0, {}},
      {"", 2, {{"", 0, 0, ""}, {"", 0, 0, ""}}},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE("operands '" + c.operands + "' for " + std::to_string(c.parameterCount));
    Bind(c.operands, c.parameterCount);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE("parameter " + std::to_string(i + 1));
      const MacroVariable& v = table->entry[i];
      const Bound& e = c.expected[i];
      EXPECT_EQ(v.length, e.length);
      const std::string padded =
          e.length <= 6 ? e.text + std::string(6 - e.text.size(), ' ') : e.text;
      EXPECT_EQ(v.text, padded);
      EXPECT_EQ(v.storage, e.length <= 6 ? 1 : 2);
      if (e.number != kAny) {
        EXPECT_EQ(v.number, e.number);
      }
      EXPECT_EQ(Flags(v), e.flags);
      EXPECT_FALSE(v.attributes[kPort]);
    }
    // Variables past the operands start fresh.
    for (size_t i = c.expected.size(); i < 4; ++i) {
      EXPECT_EQ(table->entry[i].length, 0);
      EXPECT_EQ(table->entry[i].text, "      ");
      EXPECT_EQ(Flags(table->entry[i]), "");
    }
  }
}

TEST_F(BindTest, EvaluatingAnOperandDiscardsTheCallsDiagnostics) {
  struct {
    std::string operands;
    int parameterCount;
    int left;
  } const cases[] = {
      {"%%%", 1, 0},    // evaluated: the count is set to 0
      {"(1,2)", 1, 1},  // a list is not evaluated
      {"1", 0, 1},      // nothing to bind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operands);
    as.diag.diagnosticCount = 0;
    RecordDiagnostic(
        as.diag,
        DiagnosticCode::kOperandConflict);  // recorded for the call line before its expansion
    Bind(c.operands, c.parameterCount);
    EXPECT_EQ(as.diag.diagnosticCount, c.left);
  }
}

TEST_F(BindTest, BindingLeavesTheTextOfLongOperandsWhole) {
  Bind("ABCDEFGHIJ,'X Y Z'", 2);
  EXPECT_EQ(table->entry[0].text, "ABCDEFGHIJ");
  EXPECT_EQ(table->entry[0].storage, 2);
  EXPECT_EQ(table->entry[1].text, "'X Y Z'");
  EXPECT_EQ(table->entry[1].length, 7);
}

/// Pass 1 on statements fed one by one: definitions stored, calls expanded, sizes
/// added to the location counter as the statement loop does.
class PassOneExpansionTest : public ::testing::Test {
 protected:
  MemoryHost host;
  Assembly as{host};

  void SetUp() override {
    as.names.object = "T.MPO";
    as.names.listing = "T.LST";
    ASSERT_TRUE(StartAssembly(as));
    as.pass = 1;
    StartModule(as);
    ResetMacroStore(as.macros, as.pass);
    as.diag.recordingOn = true;  // to see what the expansion records
  }

  void Statement(const std::string& line) {
    LoadLine(as.scan, line);
    NextChar(as.scan);
    as.loc.statementSize = 0;
    ParseStatementHead(as.scan, as.diag);
    AssembleOpenStatementPass1(as);
    as.loc.locationCounter =
        static_cast<std::uint16_t>(as.loc.locationCounter + as.loc.statementSize);
  }

  MacroEntry* Define(const std::vector<std::string>& lines) {
    MacroEntry* entry = nullptr;
    for (const std::string& l : lines) {
      LoadLine(as.scan, l);
      NextChar(as.scan);
      ParseStatementHead(as.scan, as.diag);
      if (entry == nullptr) entry = BeginDefinition(as.macros, as.scan.labelName);
      StoreDefinitionLine(as, entry);
    }
    EndDefinition(as.macros);
    as.diag.diagnosticCount = 0;  // what storing recorded is not the calls' concern
    return entry;
  }

  std::vector<int> TakeDiagnostics() {
    std::vector<int> codes = test::RecordedCodes(as.diag);
    as.diag.diagnosticCount = 0;
    return codes;
  }

  int LabelValue(const char* name) {
    SymbolEntry* s = LookupSymbol(as.symbols, RecordingOf(as), false, MakeName6(name));
    return s == nullptr ? -1 : s->value;
  }
};

TEST_F(PassOneExpansionTest, GeneratedCodeIsSizedOnceThroughNestedAndRecursiveCalls) {
  Define({"TWO    $MACRO", "       NOP", "       MOV  %5,A", "       $END"});
  Define({"NEST   $MACRO X", "       TWO", "LAB    BYTE :X:,:X:", "       $END"});
  Define({"COUNT  $MACRO N", "       $VAR K", "       BYTE :N:", "       $IF  N.V>1",
          "       $ASG N.V-1 TO K.V", "       COUNT :K.V:", "       $ENDIF", "       $END"});
  Statement("FIRST  NEST 7");
  EXPECT_EQ(as.loc.locationCounter, 5);
  EXPECT_EQ(LabelValue("FIRST"), 0);
  EXPECT_EQ(LabelValue("LAB"), 3);
  Statement("SECOND COUNT 4");
  EXPECT_EQ(as.loc.locationCounter, 9);
  EXPECT_EQ(LabelValue("SECOND"), 5);
  Statement("THIRD  NOP");
  EXPECT_EQ(LabelValue("THIRD"), 9);
  EXPECT_EQ(as.macros.currentTable, nullptr);
  EXPECT_EQ(as.macros.expansionDepth, 0);
}

TEST_F(PassOneExpansionTest, EveryExpansionReadsItsDirectiveLinesAlike) {
  // The directive words are read once and the scanner put after them again at the
  // later expansions: each call must still find its operands wherever they stand.
  Define({"PICK   $MACRO N", "       $VAR K", "       $IF      N.V>2", "       BYTE 1,2,3",
          "       $ELSE", "       BYTE 1", "       $ENDIF", "       $ASG    N.V+1   TO  K.V",
          "       $IF K.V=2", "       NOP", "       $ENDIF", "       $END"});
  const struct {
    const char* call;
    int size;
  } calls[] = {{"       PICK 3", 3}, {"       PICK 1", 2}, {"       PICK 5", 3},
               {"       PICK 1", 2}, {"       PICK 2", 1}, {"       PICK 1", 2}};
  int expected = 0;
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    Statement(c.call);
    expected += c.size;
    EXPECT_EQ(as.loc.locationCounter, expected);
    EXPECT_EQ(TakeDiagnostics(), std::vector<int>{});
  }
}

TEST_F(PassOneExpansionTest, ABodyReadPastItsLinesEndsTheExpansion) {
  MacroEntry* m = Define({"M      $MACRO", "       NOP", "       NOP", "       $END"});
  m->lineCount = 2;  // as if the $END record were lost
  Statement("       M");
  EXPECT_EQ(TakeDiagnostics(), std::vector<int>{57});
  EXPECT_EQ(as.loc.locationCounter, 2);
}

TEST_F(PassOneExpansionTest, CallsNestedTooDeeplyAreRefusedAndUnwound) {
  Define({"DEEP   $MACRO", "       NOP", "       DEEP", "       NOP", "       $END"});
  Define({"TWICE  $MACRO", "       NOP", "       TWICE", "       TWICE", "       $END"});
  Define({"TWO    $MACRO", "       NOP", "       NOP", "       $END"});
  struct {
    const char* call;
    int bytes;
  } const cases[] = {
      // One NOP per accepted level; the refused call ends every enclosing expansion,
      // so the NOPs after the inner calls are never reached.
      {"       DEEP", 256},
      {"       TWICE", 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    as.loc.locationCounter = 0;
    Statement(c.call);
    EXPECT_EQ(as.loc.locationCounter, c.bytes);
    EXPECT_EQ(TakeDiagnostics(), std::vector<int>{52});
    EXPECT_EQ(as.macros.expansionDepth, 0);
    // The next call expands normally.
    Statement("       TWO");
    EXPECT_EQ(as.loc.locationCounter, c.bytes + 2);
    EXPECT_TRUE(TakeDiagnostics().empty());
  }
}

TEST_F(PassOneExpansionTest, ACallMakingTooManyExpansionsIsRefusedAndUnwound) {
  // Two calls a level: a counter of N makes 2^N - 1 expansions, one NOP each.
  Define({"TREE   $MACRO N", "       $VAR K", "       NOP", "       $IF  N.V>1",
          "       $ASG N.V-1 TO K.V", "       TREE :K.V:", "       TREE :K.V:", "       $ENDIF",
          "       $END"});
  as.macros.limits.perCall = 10;
  struct {
    const char* call;
    int bytes;
    std::vector<int> codes;
  } const cases[] = {
      {"       TREE 3", 7, {}},
      {"       TREE 4", 10, {52}},  // the eleventh expansion is refused
      {"       TREE 5", 10, {52}},
      {"       TREE 3", 7, {}},  // each call from the source starts a new count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    as.loc.locationCounter = 0;
    Statement(c.call);
    EXPECT_EQ(as.loc.locationCounter, c.bytes);
    EXPECT_EQ(TakeDiagnostics(), c.codes);
    EXPECT_EQ(as.macros.expansionDepth, 0);
  }
}

TEST_F(PassOneExpansionTest, ALibraryNamedAtEveryLevelOfACallIsReadOnceForTheCall) {
  std::map<std::string, int> opened;
  host.beforeOpen = [&opened](MemoryHost&, const std::string& name) { ++opened[name]; };
  host.files["A/PRMLIST"] = "SHOW\n";
  Define({"DEEP   $MACRO N", "       $VAR K", "       MLIB 'A/PR'", "       SHOW",
          "       $IF  N.V>1", "       $ASG N.V-1 TO K.V", "       DEEP :K.V:", "       $ENDIF",
          "       $END"});
  Define({"SHOW   $MACRO", "       NOP", "       $END"});
  Statement("       DEEP 5");
  // Each level hid SHOW again before calling it: no level found it.
  EXPECT_EQ(as.loc.locationCounter, 0);
  EXPECT_EQ(opened["A/PRMLIST"], 1);
  // A later call from the source reads the directory again, and so does MLIB there.
  Define({"SHOW   $MACRO", "       NOP", "       $END"});
  Statement("       DEEP 3");
  EXPECT_EQ(opened["A/PRMLIST"], 2);
  Statement("       MLIB 'A/PR'");
  Statement("       MLIB 'A/PR'");
  EXPECT_EQ(opened["A/PRMLIST"], 4);
}

TEST_F(PassOneExpansionTest, ARedefinitionServesTheCallsAfterIt) {
  Define({"M      $MACRO", "       NOP", "       $END"});
  Statement("       M");
  EXPECT_EQ(as.loc.locationCounter, 1);
  Define({"M      $MACRO", "       NOP", "       NOP", "       NOP", "       $END"});
  Statement("       M");
  EXPECT_EQ(as.loc.locationCounter, 4);
}

TEST_F(PassOneExpansionTest, BodyLinesThatAreNoDirectiveTheExpansionKnows) {
  struct {
    const char* what;
    std::vector<std::string> definition;
  } const cases[] = {
      {"a line beginning with ^ reads back as a directive line",
       {"M      $MACRO", "^      NOP", "       NOP", "       $END"}},
      {"a $MACRO line inside a body",
       {"M      $MACRO", "       $MACRO", "       NOP", "       $END"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    as.loc.locationCounter = 0;
    Define(c.definition);
    Statement("       M");
    EXPECT_EQ(TakeDiagnostics(), std::vector<int>{59});
    EXPECT_EQ(as.loc.locationCounter, 1);  // the line is ignored, the expansion goes on
  }
}

/// Assembles `source` as T.ASM with the command line "T;" and answers the listing;
/// `status` is the exit status the run must end with.
std::string ListingOf(const std::string& source, int status) {
  MemoryHost host = test::MakeHost();
  host.files["T.ASM"] = source;
  test::RunResult r = test::Assemble(host, {"T;"});
  EXPECT_EQ(r.status, status);
  return host.files["T.LST"];
}

/// The listing ends with `expected`.
void ExpectListingEnd(const std::string& lst, const std::string& expected) {
  ASSERT_GE(lst.size(), expected.size());
  EXPECT_EQ(lst.substr(lst.size() - expected.size()), expected);
}

TEST(MacroGoldenTest, WithTheListingOffOnlyFaultyGeneratedLinesAreListed) {
  const std::string lst = ListingOf(
      "M      $MACRO\n"
      "       NOP\n"
      "       BYTE 300\n"
      "       $END\n"
      "       UNL\n"
      "       M\n"
      "       END\n",
      0);
  ExpectListingEnd(lst,
                   " 0002 0001   00         BYTE 300\n"
                   " *********  WARNING - BYTE VALUE TRUNCATED  \n"
                   "NO ERRORS, 0001 WARNINGS\n");
  EXPECT_EQ(lst.find("       M\n"), std::string::npos);  // the call line
}

TEST(MacroGoldenTest, GeneratedTextStopsAtTheLastColumn) {
  // Short and empty values follow each other; in the second call the values reach
  // past column 115, where the line ends and the later references are dropped.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const std::string lst = ListingOf(
      "M      $MACRO A,B,C\n"
      "       NOP    :A::B::C::A::A::A::A::A:\n"
      "       $END\n"
      "       M XY,,LONGERTEXT\n"
      "       M " +
          alphabet +
          ",,Z\n"
          "       END\n",
      0);
  EXPECT_NE(lst.find(" 0001 0000   00         NOP    XYLONGERTEXTXYXYXYXYXY\n"), std::string::npos);
  EXPECT_NE(lst.find(" 0001 0001   00         NOP    " + alphabet + "Z" + alphabet + alphabet +
                     alphabet + "\n"),
            std::string::npos);
}

TEST(MacroGoldenTest, AGeneratedLineEndsAfterItsLastValue) {
  // The short value 1 replaces the longer one before it: nothing of that one may
  // stay after it on the line, where the operand would read on.
  const std::string lst = ListingOf(
      "M      $MACRO A,B\n"
      "       NOP    :A:\n"
      "       BYTE   :B:\n"
      "       $END\n"
      "       M LONGERTEXT,1\n"
      "       END\n",
      0);
  EXPECT_NE(lst.find(" 0002 0001   01         BYTE   1\n 0006                   END\n"),
            std::string::npos);
}

TEST(MacroGoldenTest, ADirectiveWordThatWarnsWarnsAtEveryExpansion) {
  // The word of the $ENDIF line is longer than six characters: the definition line
  // warns as a source statement, and each expansion of the body scans the word again
  // and warns again, the third call as the first.
  const std::string lst = ListingOf(
      "M      $MACRO X\n"
      "       $IF    X.V>0\n"
      "       NOP\n"
      "       $ENDIFX\n"
      "       NOP\n"
      "       $END\n"
      "       M 1\n"
      "       M 0\n"
      "       M 1\n"
      "       END\n",
      0);
  int warnings = 0;
  for (std::size_t at = lst.find("WARNING - SYMBOL TRUNCATED"); at != std::string::npos;
       at = lst.find("WARNING - SYMBOL TRUNCATED", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1 + 3);
  ExpectListingEnd(lst, "NO ERRORS, 0004 WARNINGS\n");
}

TEST(MacroGoldenTest, RunawayRecursionIsStoppedAndTheSourceGoesOn) {
  const std::string lst = ListingOf(
      "DEEP   $MACRO\n"
      "       NOP\n"
      "       DEEP\n"
      "       $END\n"
      "       DEEP\n"
      "AFTER  RETS\n"
      "       END\n",
      1);
  const std::string refused =
      " 0002                   DEEP\n"
      " *********  $IF LEVEL EXCEEDED              \n";
  size_t at = lst.find(refused);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(lst.find(" *********  ", at + refused.size()), std::string::npos);
  // 256 levels generated one NOP each; pass 1 and pass 2 agree on it.
  EXPECT_NE(lst.find(" 0006 0100   0A  AFTER  RETS\n"), std::string::npos);
  EXPECT_EQ(lst.find("PASS1/PASS2"), std::string::npos);
}

}  // namespace
}  // namespace zarn
