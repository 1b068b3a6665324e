// The one 115-column line buffer and the token scanner that every statement passes
// through, whatever its origin (source, COPY file, macro expansion, library file).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/byte_scan.h"
#include "services/names.h"

namespace zarn {

struct Diagnostics;

inline constexpr int kLineWidth = 115;

/// Character classes (CharClass).
enum class CharKind : std::uint8_t { kBlank, kLetter, kDigit, kSpecial, kEndOfLine };

/// Token kinds (TokenKind); the number is the kind's code in the scanner's tables.
enum class Token : std::uint8_t {
  kInvalid = 0,    // any other special character, lower-case letters
  kBlank = 1,      // blank run, or end of line
  kNumber = 2,     // decimal, >hex, ?binary, 'character'
  kName = 3,       // name, TokenName
  kQualified = 4,  // name.qualifier, TokenName and TokenQualifier
  kPlainRef = 5,   // set by the macro processor only
  kQualRef = 6,    // set by the macro processor only
  kPlus = 7,
  kMinus = 8,
  kStar = 9,
  kSlash = 10,
  kEqual = 11,
  kNotEqual = 12,  // #=
  kGreater = 13,
  kLess = 14,
  kAmpersand = 15,
  kPlusPlus = 16,
  kMinusMinus = 17,
  kLParen = 18,
  kRParen = 19,
  kComma = 20,
  kGrave = 21,     // encoded macro-variable reference
  kLocation = 22,  // lone $
  kAt = 23,
  kPercent = 24,
  kHash = 25,  // # not followed by =
};

/// Blanks after column 116 of LineBuffer: the scanner reads eight columns at a time
/// and stops its name runs there without testing the column.
inline constexpr int kLineSlack = 7;

/// Scanner state. LineBuffer is indexed by column, and columns count from 1 as the
/// diagnostics, the listing and the language server give them: LineBuffer[1..115]
/// is the statement text, LineBuffer[116] travels along when the buffer is copied
/// whole; [0] is unused;
/// [117..123] are blanks that nobody writes.
/// Characters are bytes; compare them as unsigned char where codes >= 0x80 matter.
struct Scanner {
  char LineBuffer[kLineWidth + 2 + kLineSlack];
  // From this column on LineBuffer holds only blanks; kLineWidth + 1 when that is not
  // known. Whoever puts other text into LineBuffer than LoadLine sets it.
  int PadFrom = kLineWidth + 1;
  int Column = 0;          // 0..115; 0 before the first character of a line
  char CurrentChar = ' ';  // character at Column (blank at end of line)
  CharKind CharClass = CharKind::kEndOfLine;
  bool CollapseBlanks = true;
  Token TokenKind = Token::kBlank;
  int TokenStart = 0;  // Column when the last token scan began
  Name6 TokenName = kBlankName6;
  std::array<char, 2> TokenQualifier = {' ', ' '};
  std::int32_t TokenValue = 0;
  Name6 LabelName = kBlankName6;
  bool HasLabel = false;
  bool InMacroBody = false;  // suppresses "BLANK MISSING" and character-constant truncation

  Scanner();
};

/// Puts `text` into LineBuffer: its first 115 characters, blank-padded; the rest is
/// dropped. Column := 0; PadFrom is the column after the text. Does not call NextChar.
void LoadLine(Scanner& scan, std::string_view text);

/// The number of characters of LineBuffer[1..115] up to the last one that is not a
/// blank or a tab.
int LineTextLength(const Scanner& scan);

/// The class of every character code: blank and tab, the letters A to Z, $ and ;,
/// the digits, and the rest.
constexpr std::array<CharKind, 256> MakeCharKinds() {
  std::array<CharKind, 256> table{};
  for (int c = 0; c < 256; ++c) {
    CharKind kind = CharKind::kSpecial;
    if (c == ' ' || c == '\t') {
      kind = CharKind::kBlank;
    } else if (c >= '0' && c <= '9') {
      kind = CharKind::kDigit;
    } else if ((c >= 'A' && c <= 'Z') || c == '$' || c == ';') {
      kind = CharKind::kLetter;
    }
    table[static_cast<std::size_t>(c)] = kind;
  }
  return table;
}
inline constexpr std::array<CharKind, 256> kCharKinds = MakeCharKinds();

/// The last column of the run of blanks and tabs that follows `column` in `line`
/// (`column` itself when the next character is not one), at most kLineWidth; from
/// column `padFrom` on the line is known to be blank.
int EndOfBlankRun(const char* line, int column, int padFrom);

/// Advances one column and classifies the character (collapsing blank runs). Called
/// for nearly every character of every statement, so it is inline.
inline void NextChar(Scanner& scan) {
  ++scan.Column;
  if (scan.Column > kLineWidth) {
    scan.Column = 0;
    scan.CurrentChar = ' ';
    scan.CharClass = CharKind::kEndOfLine;
    return;
  }
  scan.CurrentChar = scan.LineBuffer[scan.Column];
  scan.CharClass = kCharKinds[static_cast<unsigned char>(scan.CurrentChar)];
  if (scan.CharClass == CharKind::kBlank && scan.CollapseBlanks) {
    scan.Column = EndOfBlankRun(scan.LineBuffer, scan.Column, scan.PadFrom);
  }
}

/// Scans one token starting at CurrentChar.
void NextToken(Scanner& scan, Diagnostics& diag);

/// The token of NextToken when CurrentChar is a blank (CharClass kBlank): the blank
/// token of the run, the scanner on the character after it. Inline for the places
/// where a blank run is the token nearly always there.
inline void ScanBlankToken(Scanner& scan) {
  scan.TokenStart = scan.Column;
  scan.TokenKind = Token::kBlank;
  NextChar(scan);
}

/// Reads the label field and the mnemonic field of a freshly read line (NextChar
/// already called); leaves the mnemonic in TokenName/TokenKind.
void ParseStatementHead(Scanner& scan, Diagnostics& diag);

/// Reads a quoted string at CurrentChar into `field` (width characters,
/// blank-padded). Records kStringRequired or kOpenQuoteMissing when no quote opens it,
/// kCloseQuoteMissing, kNullString or kStringTruncated about its end and length.
void ReadQuotedString(Scanner& scan, Diagnostics& diag, char* field, int width);

}  // namespace zarn
