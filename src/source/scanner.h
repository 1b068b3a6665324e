// The one 115-column line buffer and the token scanner that every statement passes
// through, whatever its origin (source, COPY file, macro expansion, library file).
#pragma once

#include <cstdint>

#include "services/names.h"

namespace zarn {

struct Diagnostics;

inline constexpr int kLineWidth = 115;

enum CharClassValue : int { kBlank = 0, kLetter = 1, kDigit = 2, kSpecial = 3, kEndOfLine = 4 };

/// Token kinds (TokenKind).
enum TokenKindValue : int {
  kTokInvalid = 0,    // any other special character, lower-case letters
  kTokBlank = 1,      // blank run, or end of line
  kTokNumber = 2,     // decimal, >hex, ?binary, 'character'
  kTokName = 3,       // name, TokenName
  kTokQualified = 4,  // name.qualifier, TokenName and TokenQualifier
  kTokPlainRef = 5,   // set by the macro processor only
  kTokQualRef = 6,    // set by the macro processor only
  kTokPlus = 7,
  kTokMinus = 8,
  kTokStar = 9,
  kTokSlash = 10,
  kTokEqual = 11,
  kTokNotEqual = 12,  // #=
  kTokGreater = 13,
  kTokLess = 14,
  kTokAmpersand = 15,
  kTokPlusPlus = 16,
  kTokMinusMinus = 17,
  kTokLParen = 18,
  kTokRParen = 19,
  kTokComma = 20,
  kTokGrave = 21,     // encoded macro-variable reference
  kTokLocation = 22,  // lone $
  kTokAt = 23,
  kTokPercent = 24,
  kTokHash = 25,  // # not followed by =
};

/// Scanner state. Columns are 1-based: LineBuffer[1..115] is the statement text,
/// LineBuffer[116] travels along when the buffer is copied whole; [0] is unused.
/// Characters are bytes; compare them as unsigned char where codes >= 0x80 matter.
struct Scanner {
  char LineBuffer[117];
  int Column = 0;          // 0..115; 0 before the first character of a line
  char CurrentChar = ' ';  // character at Column (blank at end of line)
  int CharClass = kEndOfLine;
  bool CollapseBlanks = true;
  int TokenKind = kTokBlank;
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
/// dropped. Column := 0. Does not call NextChar.
void LoadLine(Scanner& scan, std::string_view text);

/// Advances one column and classifies the character (collapsing blank runs).
void NextChar(Scanner& scan);

/// Scans one token starting at CurrentChar.
void NextToken(Scanner& scan, Diagnostics& diag);

/// Reads the label field and the mnemonic field of a freshly read line (NextChar
/// already called); leaves the mnemonic in TokenName/TokenKind.
void ParseStatementHead(Scanner& scan, Diagnostics& diag);

/// Reads a quoted string at CurrentChar into `field` (width characters,
/// blank-padded). Records kStringRequired or kOpenQuoteMissing when no quote opens it,
/// kCloseQuoteMissing, kNullString or kStringTruncated about its end and length.
void ReadQuotedString(Scanner& scan, Diagnostics& diag, char* field, int width);

}  // namespace zarn
