// The diagnostic texts: exact words, 32 characters each, warnings below 10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/messages.h"

namespace zarn {
namespace {

// Walks every code up to kMessageCount, so a text added to the table is checked without a change
// here.
TEST(Messages, EveryTextIsExactly32CharactersWithoutLeadingBlank) {
  for (int code = 0; code < kMessageCount; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    std::string_view t = MessageText(static_cast<DiagnosticCode>(code));
    // Stops the test on a wrong size, because front() on an empty view is undefined.
    ASSERT_EQ(t.size(), 32u);
    EXPECT_NE(t.front(), ' ');
    // A literal too short for a fixed character array is filled up with NULs, which the size check
    // alone would not notice.
    EXPECT_EQ(t.find('\0'), std::string_view::npos);
  }
}

// Compares a sample of whole texts including their padding, so one blank too many or too few fails
// as much as a wrong word.
TEST(Messages, Texts) {
  struct Case {
    int code;
    std::string text;  // as printed, trailing blanks included
  };
  const std::vector<Case> cases = {
      {0, "WARNING - 'CEND' ASSUMED        "},  {3, "WARNING - SYMBOL TRUNCATED      "},
      {5, "WARNING - TRAILING OPERAND(S)   "},  {7, "WARNING - BYTE VALUE TRUNCATED  "},
      {9, "WARNING - NULL STRING DEFINED   "},  {10, "**LAST WARNING                  "},
      {11, "ABSOLUTE VALUE REQUIRED         "}, {22, "SYMBOL USED IN BOTH REF AND DEF "},
      {25, "INVALID ABSOLUTE CODE DIRECTIVE "}, {30, "INDIRECT (*) MISSING            "},
      {39, "PASS1/PASS2 OPERAND CONFLICT    "}, {41, "UNDEFINED SYMBOL                "},
      {44, "CANNOT INDEX BY REGISTER ZERO   "}, {52, "$IF LEVEL EXCEEDED              "},
      {53, "$ENDIF/$ELSE WITHOUT $IF        "}, {59, "MACRO PROGRAM ERROR 6           "},
      {60, "LIBRARY MACRO NOT DEFINED       "}, {61, "LIBRARY MACRO $END MISSING      "},
      {62, "INVALID LIBRARY PATH            "}, {63, "RECURSIVE COPY                  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(MessageText(static_cast<DiagnosticCode>(c.code)), c.text);
  }
}

// Ties each enumerator to its printed number and its words, so that an enumerator inserted in the
// middle, which shifts those after it, shows up here.
TEST(Messages, NamesCarryTheirNumberAndText) {
  struct Case {
    DiagnosticCode code;
    int number;
    std::string_view words;
  };
  const Case cases[] = {
      {DiagnosticCode::kCendAssumed, 0, "WARNING - 'CEND' ASSUMED"},
      {DiagnosticCode::kNullString, 9, "WARNING - NULL STRING DEFINED"},
      {DiagnosticCode::kAbsoluteValueRequired, 11, "ABSOLUTE VALUE REQUIRED"},
      {DiagnosticCode::kInvalidExpression, 13, "INVALID EXPRESSION"},
      {DiagnosticCode::kInvalidRegister, 19, "INVALID REGISTER VALUE"},
      {DiagnosticCode::kInvalidSymbol, 20, "INVALID SYMBOL"},
      {DiagnosticCode::kBlankMissing, 27, "BLANK MISSING"},
      {DiagnosticCode::kOperandMissing, 32, "OPERAND MISSING"},
      {DiagnosticCode::kOperandConflict, 39, "PASS1/PASS2 OPERAND CONFLICT"},
      {DiagnosticCode::kSyntaxError, 40, "SYNTAX ERROR"},
      {DiagnosticCode::kUndefinedSymbol, 41, "UNDEFINED SYMBOL"},
      {DiagnosticCode::kMacroProgramError1, 54, "MACRO PROGRAM ERROR 1"},
      {DiagnosticCode::kMacroProgramError6, 59, "MACRO PROGRAM ERROR 6"},
      {DiagnosticCode::kInvalidLibraryPath, 62, "INVALID LIBRARY PATH"},
      {DiagnosticCode::kRecursiveCopy, 63, "RECURSIVE COPY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.number));
    EXPECT_EQ(DiagnosticNumber(c.code), c.number);
    const std::string_view text = MessageText(c.code);
    // The words must open the text and only padding may follow. For "SYNTAX ERROR", 12 characters
    // long, positions 0 to 11 are compared and positions 12 to 31 must be blank.
    EXPECT_EQ(text.substr(0, c.words.size()), c.words);
    EXPECT_EQ(text.find_first_not_of(' ', c.words.size()), std::string_view::npos);
  }
}

// Checks the classification and the wording separately against the same limit, so neither can move
// without the other. Code 9 is the last warning; code 10 already counts as an error although its
// text contains the word WARNING.
TEST(Messages, WarningsAreTheCodesBelowTen) {
  for (int code = 0; code < kMessageCount; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    std::string_view t = MessageText(static_cast<DiagnosticCode>(code));
    // The prefix is exactly 10 characters long. Code 10 yields "**LAST WAR" here and so does not
    // match.
    bool startsWarning = t.substr(0, 10) == "WARNING - ";
    EXPECT_EQ(IsWarning(static_cast<DiagnosticCode>(code)), code < 10);
    EXPECT_EQ(startsWarning, code < 10);
  }
}

}  // namespace
}  // namespace zarn
