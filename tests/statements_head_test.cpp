// The statement head classifier both statement loops act on: the words that open and
// close a definition, lines inside one (stored or skipped), macro calls ahead of the
// mnemonic table, instructions, directives, a label alone, unknown mnemonics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "macro/macro.h"
#include "pass1/pass_one.h"
#include "source/scanner.h"
#include "statements/statement_head.h"
#include "tables/mnemonics.h"

namespace zarn {
namespace {

enum class Definition { kNone, kOpen, kSkippedPass1, kSkippedPass2 };

struct Case {
  const char* line;
  Definition state;
  HeadKind kind;
  const char* named = "";  // the macro or the row the head names
};

class StatementHeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    as.names = {"T.ASM", "T.LST", "T.MPO"};
    ASSERT_TRUE(StartAssembly(as));
    as.pass = 1;
    StartModule(as);
    ResetMacroStore(as.macros, as.pass);
    // Two macros: one with a name of its own, one that takes an instruction's name.
    for (const char* name : {"FOO", "CLR"}) {
      Parse(std::string(name) + " $MACRO");
      MacroEntry* entry = BeginDefinition(as.macros, as.scan.labelName);
      StoreDefinitionLine(as, entry);
      Parse(" $END");
      StoreDefinitionLine(as, entry);
      EndDefinition(as.macros);
    }
  }

  void Parse(const std::string& line) {
    LoadLine(as.scan, line);
    NextChar(as.scan);
    ParseStatementHead(as.scan, as.diag);
  }

  void Enter(Definition state) {
    as.macros.definitionMode = state == Definition::kOpen || state == Definition::kSkippedPass2;
    as.macros.skipDefinition =
        state == Definition::kSkippedPass1 || state == Definition::kSkippedPass2;
  }

  static std::string Named(const StatementHead& head) {
    if (head.macro != nullptr) return TrimName(head.macro->name);
    if (head.row != nullptr) return TrimName(head.row->name);
    return "";
  }

  static std::string TrimName(const Name6& name) {
    std::string s(name.begin(), name.end());
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  MemoryHost host;
  Assembly as{host};
};

TEST_F(StatementHeadTest, SourceLinesByDefinitionState) {
  using K = HeadKind;
  using D = Definition;
  const std::vector<Case> cases = {
      {"NAME $MACRO", D::kNone, K::kDefinitionStart},
      {" $MACRO", D::kNone, K::kUnnamedDefinition},
      {" FOO 1,2", D::kNone, K::kMacroCall, "FOO"},
      {"L CLR R5", D::kNone, K::kMacroCall, "CLR"},  // a macro hides the instruction
      {" MOV R1,R2", D::kNone, K::kInstruction, "MOV"},
      {"L DATA 1", D::kNone, K::kDirective, "DATA"},
      {"LABEL", D::kNone, K::kLabelOnly},
      {" ZORK 1", D::kNone, K::kUnknown},
      {" 12", D::kNone, K::kUnknown},    // not a name
      {" $END", D::kNone, K::kUnknown},  // no definition to end
      {" $END", D::kOpen, K::kDefinitionEnd},
      {" MOV R1,R2", D::kOpen, K::kDefinitionLine},
      {" FOO", D::kOpen, K::kDefinitionLine},
      {"INNER $MACRO", D::kOpen, K::kDefinitionLine},  // stored, never nested
      {" $END", D::kSkippedPass1, K::kDefinitionEnd},
      {" DATA 1", D::kSkippedPass1, K::kDefinitionLine},
      {" $END", D::kSkippedPass2, K::kDefinitionEnd},
      {"X $MACRO", D::kSkippedPass2, K::kDefinitionLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Enter(c.state);
    Parse(c.line);
    const int column = as.scan.column;
    const Token token = as.scan.tokenKind;
    const bool hasLabel = as.scan.hasLabel;
    const StatementHead head = ClassifySourceHead(as.macros, as.mnemonics, as.scan);
    EXPECT_EQ(head.kind, c.kind);
    EXPECT_EQ(Named(head), c.named);
    // The pass acts on the same head: the scanner and the label are left as they were.
    EXPECT_EQ(as.scan.column, column);
    EXPECT_EQ(as.scan.tokenKind, token);
    EXPECT_EQ(as.scan.hasLabel, hasLabel);
  }
}

TEST_F(StatementHeadTest, GeneratedLinesAreOpenStatementsWhateverTheDefinitionState) {
  using K = HeadKind;
  const std::vector<Case> cases = {
      {"NAME $MACRO", Definition::kNone, K::kUnknown},
      {" $END", Definition::kNone, K::kUnknown},
      {" MOV R1,R2", Definition::kOpen, K::kInstruction, "MOV"},
      {" FOO", Definition::kSkippedPass2, K::kMacroCall, "FOO"},
      {" EQU 5", Definition::kNone, K::kDirective, "EQU"},
      {"LABEL", Definition::kOpen, K::kLabelOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Enter(c.state);
    Parse(c.line);
    const StatementHead head = ClassifyOpenHead(as.macros, as.mnemonics, as.scan);
    EXPECT_EQ(head.kind, c.kind);
    EXPECT_EQ(Named(head), c.named);
  }
}

}  // namespace
}  // namespace zarn
