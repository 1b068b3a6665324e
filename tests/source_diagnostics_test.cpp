// Recording of diagnostics and the two operand separators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/diagnostics.h"
#include "source/scanner.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

// Exercises the diagnostics record and the two separator routines directly, on single lines loaded
// into a scanner. Two tests record codes with recording on and off; two table tests share
// SeparatorCase. Each table case loads a line, reads a character and then a token, so that the
// routine starts on the first token, and compares the recorded codes and the token it stops at.
std::vector<int> Codes(const Diagnostics& diag) { return test::RecordedCodes(diag); }

TEST(Diagnostics, KeepsTheFirstTenCodesInOrder) {
  Diagnostics diag;
  diag.recordingOn = true;
  // Twelve codes go in and ten stay: 11 and 15 arrive after the list is full and are dropped. The
  // second 41 keeps its own place, so repeats are not merged.
  for (int code : {41, 3, 41, 13, 20, 21, 24, 36, 40, 42, 11, 15})
    RecordDiagnostic(diag, static_cast<DiagnosticCode>(code));
  EXPECT_EQ(Codes(diag), (std::vector<int>{41, 3, 41, 13, 20, 21, 24, 36, 40, 42}));
  EXPECT_EQ(diag.diagnosticList[0], DiagnosticCode::kUndefinedSymbol)
      << "the first code is in position 0";
}

TEST(Diagnostics, NothingIsRecordedWhileRecordingIsOff) {
  Diagnostics diag;
  RecordDiagnostic(diag, DiagnosticCode::kUndefinedSymbol);
  EXPECT_EQ(diag.diagnosticCount, 0);
  diag.recordingOn = true;
  RecordDiagnostic(diag, DiagnosticCode::kUndefinedSymbol);
  EXPECT_EQ(Codes(diag), std::vector<int>{41});
}

struct SeparatorCase {
  std::string text;  // the scanner starts on its first token
  bool answer;
  std::vector<int> codes;
  Token tokenAfter;
};

TEST(Diagnostics, ExpectCommaOperand) {
  // A comma counts only when an operand follows it at once: ", B" fails with 32 just as a missing
  // comma does. "XY Z" gets 40 for the stray text, then 32 because a blank ends it.
  const std::vector<SeparatorCase> cases = {
      {",B", true, {}, Token::kName},
      {",%5", true, {}, Token::kPercent},
      {" B", false, {32}, Token::kBlank},
      {"", false, {32}, Token::kBlank},
      {",", false, {32}, Token::kBlank},
      {", B", false, {32}, Token::kBlank},
      // Text that is not a comma is one syntax error, however long it is.
      {"X+Y,B", true, {40}, Token::kName},
      {"XY Z", false, {40, 32}, Token::kBlank},
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    Scanner scan;
    Diagnostics diag;
    diag.recordingOn = true;
    LoadLine(scan, c.text);
    NextChar(scan);
    NextToken(scan, diag);
    EXPECT_EQ(ExpectCommaOperand(scan, diag), c.answer);
    EXPECT_EQ(Codes(diag), c.codes);
    EXPECT_EQ(scan.tokenKind, c.tokenAfter);
  }
}

TEST(Diagnostics, SkipToFieldEnd) {
  // The separator stays the current token: the comma after "(B)+1" is found but not stepped over.
  const std::vector<SeparatorCase> cases = {
      {",B", true, {}, Token::kComma},
      {" B", true, {}, Token::kBlank},
      {"(B)+1,C", true, {40}, Token::kComma},
      {"(B)+1 C", true, {40}, Token::kBlank},
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    Scanner scan;
    Diagnostics diag;
    diag.recordingOn = true;
    LoadLine(scan, c.text);
    NextChar(scan);
    NextToken(scan, diag);
    SkipToFieldEnd(scan, diag);
    EXPECT_EQ(Codes(diag), c.codes);
    EXPECT_EQ(scan.tokenKind, c.tokenAfter);
  }
}

}  // namespace
}  // namespace zarn
