// The scanner: token kinds, constants, blank collapsing, the statement head and
// quoted strings, each checked on whole lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/diagnostics.h"
#include "source/scanner.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

std::string Trimmed(const Name6& n) {
  std::string s(n.begin(), n.end());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

/// One token as text: "3(NAME)", "4(NAME.Q)", "2=value", or just the kind.
std::string Describe(const Scanner& scan) {
  switch (scan.tokenKind) {
    case Token::kName:
      return "3(" + Trimmed(scan.tokenName) + ")";
    case Token::kQualified: {
      std::string q(scan.tokenQualifier.begin(), scan.tokenQualifier.end());
      while (!q.empty() && q.back() == ' ') q.pop_back();
      return "4(" + Trimmed(scan.tokenName) + "." + q + ")";
    }
    case Token::kNumber:
      return "2=" + std::to_string(scan.tokenValue);
    default:
      return std::to_string(static_cast<int>(scan.tokenKind));
  }
}

std::vector<int> Codes(const Diagnostics& diag) { return test::RecordedCodes(diag); }

struct Scanned {
  std::string tokens;
  std::vector<int> codes;
};

/// Scans a whole line from column 1 until the scanner reaches the end of the line.
Scanned ScanLine(const std::string& line, bool inMacroBody = false) {
  Scanner scan;
  Diagnostics diag;
  diag.recordingOn = true;
  scan.inMacroBody = inMacroBody;
  LoadLine(scan, line);
  NextChar(scan);
  Scanned out;
  for (int guard = 0; guard < 300; ++guard) {
    NextToken(scan, diag);
    if (!out.tokens.empty()) out.tokens += ' ';
    out.tokens += Describe(scan);
    if (scan.charClass == CharKind::kEndOfLine) break;
  }
  out.codes = Codes(diag);
  return out;
}

struct TokenCase {
  std::string line;
  std::string tokens;
  std::vector<int> codes;
};

TEST(Scanner, TokensOfWholeLines) {
  const std::string b114(114, ' ');
  const std::vector<TokenCase> cases = {
      // Names, truncation and the letters $ and ;.
      {"LAB1234", "3(LAB123) 1", {3}},
      {"LAB123", "3(LAB123) 1", {}},
      {"$", "22 1", {}},
      {"$A A;B ;", "3($A) 1 3(A;B) 1 3(;) 1", {}},
      {"$$", "3($$) 1", {}},
      {"R1A", "3(R1A) 1", {}},
      // Qualifiers after a point.
      {"X.AB", "4(X.AB) 1", {}},
      {"X.1", "4(X.1) 1", {}},
      {"X.ABC", "4(X.AB) 1", {46}},
      {"X. Y", "3(X) 1 3(Y) 1", {}},
      {"$.A", "22 0 3(A) 1", {}},
      // Decimal numbers, in 32-bit arithmetic.
      {"123", "2=123 1", {}},
      {"4294967297", "2=1 1", {}},
      {"12AB", "2=12 3(AB) 1", {}},
      // Operators and punctuation.
      {"A+B-C*D/E=F<G&H", "3(A) 7 3(B) 8 3(C) 9 3(D) 10 3(E) 11 3(F) 14 3(G) 15 3(H) 1", {}},
      {"(A),@%`", "18 3(A) 19 20 23 24 21 1", {}},
      {"A++B--C#=D#E", "3(A) 16 3(B) 17 3(C) 12 3(D) 25 3(E) 1", {}},
      {"+++", "16 7 1", {}},
      {"#", "25 1", {}},
      // Invalid characters: everything else, lower case included.
      {"a!\".:[]^_~", "0 0 0 0 0 0 0 0 0 0 1", {}},
      // The '>' rule: an operator after a name, a constant after a separator.
      {"X>1", "3(X) 13 2=1 1", {}},
      {"X,>1F", "3(X) 20 2=31 1", {}},
      {">FF", "2=255 1", {}},
      {"(>10)+>A", "18 2=16 19 7 2=10 1", {}},
      {"1>2", "2=1 13 2=2 1", {}},
      {">1f", "2=1 0 1", {}},
      {"> ", "2=0 1", {20}},
      {">G", "2=0 3(G) 1", {}},
      // Base two.
      {"?1011", "2=11 1", {}},
      {"?102", "2=2 2=2 1", {}},
      {"? ", "2=0 1", {20}},
      // Character constants.
      {"'A'", "2=65 1 1", {}},
      {"'AB'", "2=16706 1 1", {}},
      {"'ABC'", "2=16706 1 1", {4}},
      {"''", "2=0 1 1", {}},
      {"''''", "2=39 1 1", {}},
      {"'A''B'", "2=16679 1 1", {4}},
      {"'A '", "2=16672 1 1", {}},
      {"'   '", "2=8224 1 1", {4}},
      // The step past the closing quote is made before collapsing is back on, so a
      // longer blank run after a constant reads as two blank tokens.
      {"'A'  X", "2=65 1 1 3(X) 1", {}},
      {"'A' X", "2=65 1 3(X) 1", {}},
      // Unterminated: the blanks up to column 115 are characters of the constant.
      {"'AB", "2=16706", {40, 4}},
      // Tabs and blanks collapse into one blank token.
      {"A\t \t B", "3(A) 1 3(B) 1", {}},
      // Column 115 is the last one read; 116 and later never reach the scanner.
      {b114 + "X", "1 3(X)", {}},
      {b114 + " X", "1", {}},
      {b114.substr(1) + "XY", "1 3(XY)", {}},
      // A two-character token needs both characters within the 115 columns.
      {b114 + "++", "1 7", {}},
      {b114.substr(1) + "++", "1 16", {}},
      {b114 + "#=", "1 25", {}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE("line: [" + c.line + "]");
    Scanned s = ScanLine(c.line);
    EXPECT_EQ(s.tokens, c.tokens);
    EXPECT_EQ(s.codes, c.codes);
  }
}

TEST(Scanner, MacroBodySuppressesCharacterConstantTruncation) {
  Scanned s = ScanLine("'ABC'", true);
  EXPECT_EQ(s.tokens, "2=16706 1 1");
  EXPECT_TRUE(s.codes.empty());
}

TEST(Scanner, NothingRecordedWhileRecordingIsOff) {
  Scanner scan;
  Diagnostics diag;
  LoadLine(scan, "LAB1234 'ABC' > X.QQQ");
  NextChar(scan);
  for (int i = 0; i < 20; ++i) NextToken(scan, diag);
  EXPECT_EQ(diag.diagnosticCount, 0);
}

TEST(Scanner, BlankRunCountsAsOneCharacterAndKeepsItsFirst) {
  Scanner scan;
  LoadLine(scan, "A\t  B");
  NextChar(scan);
  NextChar(scan);
  EXPECT_EQ(scan.currentChar, '\t');
  EXPECT_EQ(scan.charClass, CharKind::kBlank);
  EXPECT_EQ(scan.column, 4);
  NextChar(scan);
  EXPECT_EQ(scan.currentChar, 'B');
  EXPECT_EQ(scan.column, 5);

  scan.collapseBlanks = false;
  LoadLine(scan, "A  B");
  NextChar(scan);
  NextChar(scan);
  EXPECT_EQ(scan.column, 2);
  NextChar(scan);
  EXPECT_EQ(scan.column, 3);
  EXPECT_EQ(scan.currentChar, ' ');
}

TEST(Scanner, EndOfLineIsColumnZeroAndTokensStopThere) {
  Scanner scan;
  Diagnostics diag;
  LoadLine(scan, std::string(115, 'X') + "YZ");
  EXPECT_EQ(scan.lineBuffer[115], 'X');
  EXPECT_EQ(scan.lineBuffer[116], ' ');
  NextChar(scan);
  NextToken(scan, diag);
  EXPECT_EQ(scan.charClass, CharKind::kEndOfLine);
  EXPECT_EQ(scan.column, 0);
  EXPECT_EQ(scan.currentChar, ' ');
  NextToken(scan, diag);
  EXPECT_EQ(scan.tokenKind, Token::kBlank);
  EXPECT_EQ(scan.column, 0);
  EXPECT_EQ(scan.charClass, CharKind::kEndOfLine);
}

TEST(Scanner, TokenStartIsTheColumnWhereTheScanBegan) {
  Scanner scan;
  Diagnostics diag;
  LoadLine(scan, "AB  C,D");
  NextChar(scan);
  std::vector<int> starts;
  for (int i = 0; i < 5; ++i) {
    NextToken(scan, diag);
    starts.push_back(scan.tokenStart);
  }
  // The blank token starts at the last blank of its run (collapsing moved there).
  EXPECT_EQ(starts, (std::vector<int>{1, 4, 5, 6, 7}));
}

struct HeadCase {
  std::string line;
  bool inMacroBody;
  bool hasLabel;
  std::string label;
  std::string mnemonic;  // Describe() of the token left after the head
  std::vector<int> codes;
};

TEST(Scanner, StatementHead) {
  const std::vector<HeadCase> cases = {
      {"LAB MOV %5,A", false, true, "LAB", "3(MOV)", {}},
      {" MOV %5,A", false, false, "", "3(MOV)", {}},
      {"LAB", false, true, "LAB", "1", {}},
      {"LONGLABEL NOP", false, true, "LONGLA", "3(NOP)", {3}},
      {"LAB,MOV", false, true, "LAB", "20", {27}},
      {"LAB,MOV", true, true, "LAB", "20", {}},
      {"1AB NOP", false, false, "", "2=1", {27}},
      {"*COMMENT", false, false, "", "9", {27}},
      {"$ NOP", false, false, "", "22", {27}},
      {"X.Y NOP", false, false, "", "4(X.Y)", {27}},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE("line: [" + c.line + "]");
    Scanner scan;
    Diagnostics diag;
    diag.recordingOn = true;
    scan.inMacroBody = c.inMacroBody;
    LoadLine(scan, c.line);
    NextChar(scan);
    ParseStatementHead(scan, diag);
    EXPECT_EQ(scan.hasLabel, c.hasLabel);
    if (c.hasLabel) {
      EXPECT_EQ(Trimmed(scan.labelName), c.label);
    }
    EXPECT_EQ(Describe(scan), c.mnemonic);
    EXPECT_EQ(Codes(diag), c.codes);
  }
}

struct QuotedCase {
  std::string text;  // from the character the string starts at
  int width;
  std::string field;
  std::vector<int> codes;
  char after;  // currentChar afterwards
};

TEST(Scanner, QuotedString) {
  const std::vector<QuotedCase> cases = {
      {"'ABC' X", 6, "ABC   ", {}, ' '},
      {"'ABC',X", 6, "ABC   ", {}, ','},
      {"'A  B'", 6, "A  B  ", {}, ' '},
      {"'ABCDEF'", 6, "ABCDEF", {}, ' '},
      {"'ABCDEFGH'", 6, "ABCDEF", {4}, ' '},
      {"'NAME1234'", 8, "NAME1234", {}, ' '},
      {"''", 6, "      ", {9}, ' '},
      // No doubled-quote escape: the first quote of the pair ends the string.
      {"'A''B'", 6, "A     ", {}, '\''},
      // Unterminated: the blanks to column 115 are read as characters.
      {"'AB", 6, "AB    ", {35, 4}, ' '},
      {" 'AB'", 6, "      ", {37}, ' '},
      {"\t'AB'", 6, "      ", {37}, '\t'},
      {"AB'", 6, "      ", {34}, 'A'},
  };
  for (const QuotedCase& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    Scanner scan;
    Diagnostics diag;
    diag.recordingOn = true;
    scan.collapseBlanks = false;  // keep a leading blank where it stands
    LoadLine(scan, c.text);
    NextChar(scan);
    scan.collapseBlanks = true;
    char field[60];
    field[c.width] = '#';
    ReadQuotedString(scan, diag, field, c.width);
    EXPECT_EQ(std::string(field, c.width), c.field);
    EXPECT_EQ(field[c.width], '#') << "wrote past the field";
    EXPECT_EQ(Codes(diag), c.codes);
    EXPECT_EQ(scan.currentChar, c.after);
    EXPECT_TRUE(scan.collapseBlanks);
  }
}

// A macro body line is put straight into the buffer: column 116 holds whatever the
// record had there, and where the blanks start is not known. Neither may reach a
// token: a name or a blank run that ends at column 115 ends there.
TEST(Scanner, ColumnAfterTheLineNeverJoinsAToken) {
  struct Case {
    std::string text;  // columns 1..115
    std::string tokens;
  };
  const std::string blanks(115, ' ');
  const std::vector<Case> cases = {
      {"X" + blanks.substr(0, 110) + "BCDE", "3(X) 1 3(BCDE)"},
      {"X" + blanks.substr(0, 108) + "BCDEFG", "3(X) 1 3(BCDEFG)"},
      {"X" + blanks.substr(0, 114), "3(X) 1"},
      {"X" + blanks.substr(0, 100) + "\t" + blanks.substr(0, 13), "3(X) 1"},
      {"X" + blanks.substr(0, 113) + "Y", "3(X) 1 3(Y)"},
  };
  for (const char filler : {'Q', '9', '\t', '>', ' '}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("filler [" + std::string(1, filler) + "] line: [" + c.text + "]");
      ASSERT_EQ(c.text.size(), 115u);
      Scanner scan;
      Diagnostics diag;
      diag.recordingOn = true;
      std::memcpy(scan.lineBuffer + 1, c.text.data(), 115);
      scan.lineBuffer[116] = filler;
      scan.padFrom = kLineWidth + 1;
      NextChar(scan);
      std::string tokens;
      for (int guard = 0; guard < 10 && scan.charClass != CharKind::kEndOfLine; ++guard) {
        NextToken(scan, diag);
        if (!tokens.empty()) tokens += ' ';
        tokens += Describe(scan);
      }
      EXPECT_EQ(tokens, c.tokens);
      EXPECT_EQ(scan.column, 0);
      EXPECT_EQ(diag.diagnosticCount, 0);
    }
  }
}

// A name ends at the first character outside letters and digits, wherever that
// character falls: every byte value after names of 1 to 17 characters ('.' goes on
// to a qualifier and has its own cases).
TEST(Scanner, EveryCharacterEndsANameOrJoinsIt) {
  for (int length = 1; length <= 17; ++length) {
    for (int code = 0; code < 256; ++code) {
      const char c = static_cast<char>(code);
      if (c == '.') continue;
      SCOPED_TRACE("name of " + std::to_string(length) + " then byte " + std::to_string(code));
      const CharKind kind = kCharKinds[static_cast<unsigned char>(c)];
      const bool joins = kind == CharKind::kLetter || kind == CharKind::kDigit;
      Scanner scan;
      Diagnostics diag;
      LoadLine(scan, std::string(static_cast<std::size_t>(length), 'B') + c + ")");
      NextChar(scan);
      NextToken(scan, diag);
      ASSERT_EQ(scan.tokenKind, Token::kName);
      // After the name the scanner stands on its first other character (a blank
      // run counts as its last blank, here the only one).
      EXPECT_EQ(scan.column, length + 1 + (joins ? 1 : 0));
      if (length < 6) {
        EXPECT_EQ(scan.tokenName[static_cast<std::size_t>(length)], joins ? c : ' ');
      }
    }
  }
}

TEST(Scanner, LoadLinePadsAndDropsTheRest) {
  Scanner scan;
  LoadLine(scan, std::string(120, 'Q'));
  LoadLine(scan, "AB");
  EXPECT_EQ(scan.column, 0);
  EXPECT_EQ(std::string(scan.lineBuffer + 1, 2), "AB");
  EXPECT_EQ(std::string(scan.lineBuffer + 3, 114), std::string(114, ' '));
}

}  // namespace
}  // namespace zarn
