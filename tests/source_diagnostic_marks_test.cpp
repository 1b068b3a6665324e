// Where a diagnostic points and what it names, decided per code by the anchor table:
// one statement per case through the whole assembler, read back from the json form;
// and the hints' edit distance with its tie rule.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "source/diagnostic_anchors.h"
#include "source/diagnostic_hints.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

using nlohmann::json;

/// The first record of `code` when `statements` (from line 2) are assembled.
json RecordOf(const std::string& statements, const std::string& code) {
  MemoryHost host = MakeHost();
  host.files["m.asm"] = "       IDT  'M'\n" + statements + "\n       END\n";
  RunAssembler({"-q", "--diagnostics=json", "m.asm"}, host);
  for (const json& record : json::parse(host.errors)) {
    if (record["code"] == code) return record;
  }
  ADD_FAILURE() << "no " << code << " in " << host.errors;
  return json::object();
}

TEST(DiagnosticMarks, EachCodeHasItsColumnAndSubject) {
  struct Case {
    const char* statements;
    const char* code;
    int column;
    const char* subject;  // nullptr: none
  };
  const Case cases[] = {
      // The mnemonic field.
      {"       MVO  %5,A", "InvalidOpcode", 8, "MVO"},
      {"       COPY", "CopyNameMissing", 8, nullptr},
      // The token read last: a symbol, a name cut to six characters.
      {"       MOV  NOWHR,A", "UndefinedSymbol", 13, "NOWHR"},
      {"LONGNAME EQU 1", "SymbolTruncated", 1, "LONGNAME"},
      // The label field.
      {"LAB    NOP\nLAB    NOP", "DuplicateDefinition", 1, "LAB"},
      // The operand the fault is in, whichever operand that is.
      {"       BYTE 1,300", "ByteValueTruncated", 15, "300"},
      {"       BYTE 300,1", "ByteValueTruncated", 13, "300"},
      {"       DATA 1/0", "DivideByZero", 13, "1/0"},
      {"       TEXT 'ABC", "StringTooLong", 13, "'ABC"},
      {"       TEXT ABC", "StringRequired", 13, "ABC"},
      {"       IDT  ABC", "OpenQuoteMissing", 13, "ABC"},
      // Where the missing operand should begin.
      {"       MOV  %5", "OperandMissing", 15, nullptr},
      // The operand field's first word: a file name.
      {"       COPY no.inc", "CopyOpenError", 13, "no.inc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    const json record = RecordOf(c.statements, c.code);
    EXPECT_EQ(record["column"], c.column);
    EXPECT_EQ(record["subject"], c.subject == nullptr ? json() : json(c.subject));
    if (c.subject != nullptr) {
      EXPECT_EQ(record["endColumn"], c.column + static_cast<int>(std::string(c.subject).size()));
    }
  }
}

TEST(DiagnosticMarks, EveryCodeHasAnAnchor) {
  // The table is checked by number at compile time; here each anchor kind is in use.
  bool used[8] = {};
  for (int n = 0; n < kMessageCount; ++n) {
    used[static_cast<int>(AnchorOf(static_cast<DiagnosticCode>(n)))] = true;
  }
  for (bool u : used) EXPECT_TRUE(u);
  EXPECT_EQ(AnchorOf(DiagnosticCode::kInvalidOpcode), Anchor::kMnemonic);
  EXPECT_EQ(AnchorOf(DiagnosticCode::kCopyOpenError), Anchor::kOperandWord);
  EXPECT_EQ(AnchorOf(DiagnosticCode::kMacroProgramError1), Anchor::kStatement);
}

TEST(DiagnosticHints, EditDistanceCountsTranspositionsAsOne) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  };
  const Case cases[] = {
      {"MOV", "MOV", 0},    {"MVO", "MOV", 1},  {"CLR", "CLRC", 1},
      {"CALX", "CALL", 1},  {"ABC", "XYZ", 3},  {"", "AB", 2},
      {"PRNT", "PRINT", 1}, {"JMP", "JUMP", 1}, {"ABCD", "BADC", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
  }
}

TEST(DiagnosticHints, TheClosestNameOrNone) {
  struct Case {
    const char* name;
    const char* word;
    std::vector<std::string> candidates;
    const char* expected;  // "" : no hint
  };
  const Case cases[] = {
      {"close", "CALX", {"CALL", "JMP", "MOV"}, "CALL"},
      {"the closer of two", "COUNTR", {"COUNT", "COUNTER1"}, "COUNT"},
      {"not close", "XYZZY", {"CALL", "MOV", "PUSH"}, ""},
      {"a short word allows one edit", "AB", {"ABCD"}, ""},
      {"a longer word allows two", "ABCDEF", {"ABXDEY"}, "ABXDEY"},
      {"a tie gives no guess", "MOVV", {"MOV", "MOVP", "MOVD"}, ""},
      {"one name twice is no tie", "ADX", {"ADD", "ADD"}, "ADD"},
      {"the word itself is no suggestion", "MOV", {"MOV"}, ""},
      {"nothing to choose from", "MOV", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClosestName(c.word, c.candidates), c.expected);
  }
  EXPECT_EQ(UpperCased("clr"), "CLR");
  EXPECT_EQ(UpperCased("mIx1"), "MIX1");
  EXPECT_EQ(UpperCased("CLR"), "");
}

TEST(DiagnosticHints, UnderTheDiagnosticsOfARun) {
  struct Case {
    const char* statements;
    const char* code;
    const char* hint;  // nullptr: no note
  };
  const Case cases[] = {
      {"       clr  A", "InvalidOpcode", "names and mnemonics are upper case; did you mean 'CLR'?"},
      {"       PUHS A", "InvalidOpcode", "did you mean 'PUSH'?"},
      {"SHOW   $MACRO\n       $END\n       SHWO", "InvalidOpcode", "did you mean 'SHOW'?"},
      {"       XYZZY", "InvalidOpcode", nullptr},
      {"COUNTR EQU  5\n       MOV  COUNT,A", "UndefinedSymbol", "did you mean 'COUNTR'?"},
      {"       MOV  QQQQ,A", "UndefinedSymbol", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    const json record = RecordOf(c.statements, c.code);
    if (c.hint == nullptr) {
      EXPECT_EQ(record["notes"], json::array());
    } else {
      ASSERT_EQ(record["notes"].size(), 1u);
      EXPECT_EQ(record["notes"][0]["message"], c.hint);
      EXPECT_EQ(record["notes"][0]["line"], record["line"]);
      EXPECT_EQ(record["notes"][0]["column"], record["column"]);
    }
  }
}

}  // namespace
}  // namespace zarn::test
