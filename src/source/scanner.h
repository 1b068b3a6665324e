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

/// Character classes (charClass).
enum class CharKind : std::uint8_t { kBlank, kLetter, kDigit, kSpecial, kEndOfLine };

/// Token kinds (tokenKind); the number is the kind's code in the scanner's tables.
enum class Token : std::uint8_t {
  kInvalid = 0,    // any other special character, lower-case letters
  kBlank = 1,      // blank run, or end of line
  kNumber = 2,     // decimal, >hex, ?binary, 'character'
  kName = 3,       // name, tokenName
  kQualified = 4,  // name.qualifier, tokenName and tokenQualifier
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

/// Blanks after column 116 of lineBuffer: the scanner reads eight columns at a time
/// and stops its name runs there without testing the column.
inline constexpr int kLineSlack = 7;

/// Scanner state. lineBuffer is indexed by column, and columns count from 1 as the
/// diagnostics, the listing and the language server give them: lineBuffer[1..115]
/// is the statement text, lineBuffer[116] travels along when the buffer is copied
/// whole; [0] is unused;
/// [117..123] are blanks that nobody writes.
/// Characters are bytes; compare them as unsigned char where codes >= 0x80 matter.
struct Scanner {
  char lineBuffer[kLineWidth + 2 + kLineSlack];
  // From this column on lineBuffer holds only blanks; kLineWidth + 1 when that is not
  // known. Whoever puts other text into lineBuffer than LoadLine sets it.
  int padFrom = kLineWidth + 1;
  int column = 0;          // 0..115; 0 before the first character of a line
  char currentChar = ' ';  // character at Column (blank at end of line)
  CharKind charClass = CharKind::kEndOfLine;
  bool collapseBlanks = true;
  Token tokenKind = Token::kBlank;
  int tokenStart = 0;  // Column when the last token scan began
  Name6 tokenName = kBlankName6;
  std::array<char, 2> tokenQualifier = {' ', ' '};
  std::int32_t tokenValue = 0;
  Name6 labelName = kBlankName6;
  bool hasLabel = false;
  bool inMacroBody = false;  // suppresses "BLANK MISSING" and character-constant truncation

  Scanner();
};

/// Puts `text` into lineBuffer: its first 115 characters, blank-padded; the rest is
/// dropped. Column := 0; padFrom is the column after the text. Does not call NextChar.
void LoadLine(Scanner& scan, std::string_view text);

/// The number of characters of lineBuffer[1..115] up to the last one that is not a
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
  ++scan.column;
  if (scan.column > kLineWidth) {
    scan.column = 0;
    scan.currentChar = ' ';
    scan.charClass = CharKind::kEndOfLine;
    return;
  }
  scan.currentChar = scan.lineBuffer[scan.column];
  scan.charClass = kCharKinds[static_cast<unsigned char>(scan.currentChar)];
  if (scan.charClass == CharKind::kBlank && scan.collapseBlanks) {
    scan.column = EndOfBlankRun(scan.lineBuffer, scan.column, scan.padFrom);
  }
}

/// Scans one token starting at currentChar.
void NextToken(Scanner& scan, Diagnostics& diag);

/// The token of NextToken when currentChar is a blank (charClass kBlank): the blank
/// token of the run, the scanner on the character after it. Inline for the places
/// where a blank run is the token nearly always there.
inline void ScanBlankToken(Scanner& scan) {
  scan.tokenStart = scan.column;
  scan.tokenKind = Token::kBlank;
  NextChar(scan);
}

/// Reads the label field and the mnemonic field of a freshly read line (NextChar
/// already called); leaves the mnemonic in tokenName/tokenKind.
void ParseStatementHead(Scanner& scan, Diagnostics& diag);

/// Reads a quoted string at currentChar into `field` (width characters,
/// blank-padded). Records kStringRequired or kOpenQuoteMissing when no quote opens it,
/// kCloseQuoteMissing, kNullString or kStringTruncated about its end and length.
void ReadQuotedString(Scanner& scan, Diagnostics& diag, char* field, int width);

}  // namespace zarn
