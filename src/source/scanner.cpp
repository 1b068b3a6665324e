// The character scanner: blank collapsing, token kinds, numeric and character
// constants, the statement head and quoted strings.
#include "source/scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "services/text.h"
#include "source/diagnostics.h"

namespace zarn {

namespace {

CharKind Classify(char ch) { return kCharKinds[static_cast<unsigned char>(ch)]; }

/// The character after CurrentChar without moving; after column 115 it is the
/// blank of column 116.
char PeekNext(const Scanner& scan) {
  return scan.Column < kLineWidth ? scan.LineBuffer[scan.Column + 1] : ' ';
}

/// A '>' starts a hexadecimal constant after these characters, or in column 1.
bool StartsHexConstant(const Scanner& scan) {
  if (scan.Column <= 1) return true;
  switch (scan.LineBuffer[scan.Column - 1]) {
    case '\t':
    case ' ':
    case '#':
    case '%':
    case '&':
    case '(':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '@':
      return true;
    default:
      return false;
  }
}

/// The value of each character as a hexadecimal digit; -1 for the other characters.
constexpr std::array<std::int8_t, 256> MakeHexDigits() {
  std::array<std::int8_t, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
               : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                                      : std::int8_t{-1};
  }
  return table;
}
constexpr std::array<std::int8_t, 256> kHexDigits = MakeHexDigits();

constexpr bool IsNameClass(CharKind cls) {
  return cls == CharKind::kLetter || cls == CharKind::kDigit;
}

constexpr std::array<bool, 256> MakeNameCharacters() {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = IsNameClass(kCharKinds[c]);
  return table;
}
/// The characters that go on a name: letters and digits.
constexpr std::array<bool, 256> kNameCharacters = MakeNameCharacters();

/// The first column from `column` on whose character is neither a letter nor a digit
/// (kLineWidth + 1 when the line ends first). The blanks after column 116 stop the
/// walk, so no column is tested on the way.
int EndOfNameRun(const char* line, int column) {
  const auto* at = reinterpret_cast<const unsigned char*>(line) + column;
  // Nearly every name ends within its first 6 characters: those columns are tested
  // one after the other, without the counting of a loop.
  int length = 0;
  if (kNameCharacters[at[0]]) {
    length = 1;
    if (kNameCharacters[at[1]]) {
      length = 2;
      if (kNameCharacters[at[2]]) {
        length = 3;
        if (kNameCharacters[at[3]]) {
          length = 4;
          if (kNameCharacters[at[4]]) {
            length = 5;
            while (kNameCharacters[at[length]]) ++length;
          }
        }
      }
    }
  }
  return std::min(column + length, kLineWidth + 1);
}

/// For each length below 6, the bytes of a little-endian word that hold the name.
constexpr std::array<std::uint64_t, 6> MakeNameBytes() {
  std::array<std::uint64_t, 6> masks{};
  for (std::size_t n = 0; n < masks.size(); ++n) masks[n] = (std::uint64_t{1} << (8 * n)) - 1;
  return masks;
}
constexpr std::array<std::uint64_t, 6> kNameBytes = MakeNameBytes();

/// Puts the name of `length` characters at `text` into `name`: its first 6
/// characters, blank-padded; the eight bytes from `text` on must be readable.
void TakeName(const char* text, int length, Name6& name) {
  if constexpr (std::endian::native == std::endian::little) {
    // One load; the bytes after the name become blanks; two stores.
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    if (length < 6) {
      word = ((word ^ kEightBlanks) & kNameBytes[static_cast<std::size_t>(length)]) ^ kEightBlanks;
    }
    const auto head = static_cast<std::uint32_t>(word);
    const auto tail = static_cast<std::uint16_t>(word >> 32);
    std::memcpy(name.data(), &head, sizeof head);
    std::memcpy(name.data() + 4, &tail, sizeof tail);
  } else {
    name = kBlankName6;
    for (int i = 0; i < length && i < 6; ++i) name[static_cast<std::size_t>(i)] = text[i];
  }
}

/// Leaves the scanner where NextChar would when it arrives at `column`.
void MoveTo(Scanner& scan, int column) {
  scan.Column = column - 1;
  NextChar(scan);
}

/// What follows a name in the rare cases: the diagnostic of a name longer than 6
/// characters, and a qualifier after a period.
[[gnu::noinline]] void ScanNameSuffix(Scanner& scan, Diagnostics& diag, int taken) {
  if (taken > 6) RecordDiagnostic(diag, DiagnosticCode::kSymbolTruncated);
  if (scan.TokenKind == Token::kName && scan.CurrentChar == '.') {
    NextChar(scan);
    scan.TokenQualifier = {' ', ' '};
    int qualified = 0;
    if (IsNameClass(scan.CharClass)) {
      const int qualifierStart = scan.Column;
      const int qualifierEnd = EndOfNameRun(scan.LineBuffer, qualifierStart + 1);
      qualified = qualifierEnd - qualifierStart;
      scan.TokenQualifier[0] = scan.CurrentChar;
      if (qualified > 1) scan.TokenQualifier[1] = scan.LineBuffer[qualifierStart + 1];
      MoveTo(scan, qualifierEnd);
    }
    if (qualified >= 1) scan.TokenKind = Token::kQualified;
    if (qualified > 2) RecordDiagnostic(diag, DiagnosticCode::kLongQualifier);
  }
}

// The current character belongs to the name whatever it is (its class says so); the
// rest of the run is read straight from the line. The scanning routines stay out of
// NextToken, so that a blank or an end of line costs NextToken no register saves.
[[gnu::noinline]] void ScanName(Scanner& scan, Diagnostics& diag) {
  const int start = scan.Column;
  const int end = EndOfNameRun(scan.LineBuffer, start + 1);
  const int taken = end - start;
  TakeName(scan.LineBuffer + start, taken, scan.TokenName);
  scan.TokenName[0] = scan.CurrentChar;
  scan.TokenKind = taken == 1 && scan.CurrentChar == '$' ? Token::kLocation : Token::kName;
  MoveTo(scan, end);
  if (taken > 6 || scan.CurrentChar == '.') [[unlikely]] {
    ScanNameSuffix(scan, diag, taken);
  }
}

[[gnu::noinline]] void ScanDecimal(Scanner& scan) {
  scan.TokenKind = Token::kNumber;
  std::uint32_t value = static_cast<std::uint32_t>(scan.CurrentChar - '0');
  int column = scan.Column + 1;
  for (; column <= kLineWidth && Classify(scan.LineBuffer[column]) == CharKind::kDigit; ++column) {
    value = value * 10 + static_cast<std::uint32_t>(scan.LineBuffer[column] - '0');
  }
  MoveTo(scan, column);
  scan.TokenValue = static_cast<std::int32_t>(value);
}

/// A hexadecimal (radix 16) or binary (radix 2) constant, the scanner on its marker.
/// The digits are read straight from the line, then the scanner moves past them. A
/// blank or the end of the line right after the marker is an invalid symbol.
void ScanRadixConstant(Scanner& scan, Diagnostics& diag, int radix) {
  scan.TokenKind = Token::kNumber;
  int column = scan.Column + 1;
  if (column > kLineWidth || IsBlankOrTab(scan.LineBuffer[column])) {
    RecordDiagnostic(diag, DiagnosticCode::kInvalidSymbol);
  }
  std::uint32_t value = 0;
  for (; column <= kLineWidth; ++column) {
    const int digit = kHexDigits[static_cast<unsigned char>(scan.LineBuffer[column])];
    if (digit < 0 || digit >= radix) break;
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
  }
  MoveTo(scan, column);
  scan.TokenValue = static_cast<std::int32_t>(value);
}

// The step past the closing quote is made while blank collapsing is still off. Out of
// line: the other special tokens then save few registers.
[[gnu::noinline]] void ScanCharacterConstant(Scanner& scan, Diagnostics& diag) {
  scan.TokenKind = Token::kNumber;
  scan.CollapseBlanks = false;
  std::uint32_t value = 0;
  int count = 0;
  NextChar(scan);
  for (;;) {
    if (scan.CharClass == CharKind::kEndOfLine) {
      RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
      break;
    }
    char c = scan.CurrentChar;
    if (c == '\'') {
      NextChar(scan);
      if (scan.CharClass == CharKind::kEndOfLine || scan.CurrentChar != '\'') break;
    }
    ++count;
    if (count <= 2) value = value * 256 + static_cast<unsigned char>(c);
    NextChar(scan);
  }
  if (count > 2 && !scan.InMacroBody) RecordDiagnostic(diag, DiagnosticCode::kStringTruncated);
  scan.CollapseBlanks = true;
  scan.TokenValue = static_cast<std::int32_t>(value);
}

/// A one- or two-character operator: `pair` when the next character is `second`.
Token PairOr(Scanner& scan, char second, Token pair, Token single) {
  if (PeekNext(scan) == second) {
    ++scan.Column;
    return pair;
  }
  return single;
}

/// The token of each character that is a token by itself; kInvalid for the rest,
/// among them the characters that may start a longer token (+ - # > ? ').
constexpr std::array<Token, 256> MakeSingleTokens() {
  std::array<Token, 256> table{};
  for (Token& t : table) t = Token::kInvalid;
  table['*'] = Token::kStar;
  table['/'] = Token::kSlash;
  table['='] = Token::kEqual;
  table['<'] = Token::kLess;
  table['&'] = Token::kAmpersand;
  table['('] = Token::kLParen;
  table[')'] = Token::kRParen;
  table[','] = Token::kComma;
  table['`'] = Token::kGrave;
  table['@'] = Token::kAt;
  table['%'] = Token::kPercent;
  return table;
}
constexpr std::array<Token, 256> kSingleTokens = MakeSingleTokens();

/// The special characters that are no single-character token: those that may start
/// a longer one, and the invalid ones.
[[gnu::noinline]] void ScanSpecial(Scanner& scan, Diagnostics& diag) {
  Token kind = Token::kInvalid;
  switch (scan.CurrentChar) {
    case '+':
      kind = PairOr(scan, '+', Token::kPlusPlus, Token::kPlus);
      break;
    case '-':
      kind = PairOr(scan, '-', Token::kMinusMinus, Token::kMinus);
      break;
    case '#':
      kind = PairOr(scan, '=', Token::kNotEqual, Token::kHash);
      break;
    case '>':
      if (StartsHexConstant(scan)) {
        ScanRadixConstant(scan, diag, 16);
        return;
      }
      kind = Token::kGreater;
      break;
    case '?':
      ScanRadixConstant(scan, diag, 2);
      return;
    case '\'':
      ScanCharacterConstant(scan, diag);
      return;
    default:
      kind = Token::kInvalid;
      break;
  }
  scan.TokenKind = kind;
  NextChar(scan);
}

}  // namespace

Scanner::Scanner() { std::memset(LineBuffer, ' ', sizeof LineBuffer); }

void LoadLine(Scanner& scan, std::string_view text) {
  std::size_t n = std::min<std::size_t>(text.size(), kLineWidth);
  // Blanks over the whole line first: a fill of a fixed size costs a few stores,
  // where one of the length left after the text costs a call.
  std::memset(scan.LineBuffer, ' ', kLineWidth + 2);
  if (n > 0) std::memcpy(scan.LineBuffer + 1, text.data(), n);  // an empty view may have no data
  scan.PadFrom = static_cast<int>(n) + 1;
  scan.Column = 0;
}

// The characters are read eight at a time: the blanks at the front of a word are
// counted at once, so a run between fields and the padding to the end of the line
// both cost a few steps; the padding after the text is not read at all. A word may
// reach past column 115 into the blanks kept after the line.
int EndOfBlankRun(const char* line, int column, int padFrom) {
  for (;;) {
    if (column + 1 >= padFrom) return kLineWidth;
    const int blanks = LeadingBlanks(line + column + 1);
    column += blanks;
    if (blanks == 8) continue;
    if (column >= kLineWidth) return kLineWidth;
    if (Classify(line[column + 1]) != CharKind::kBlank) return column;
    ++column;  // a tab
  }
}

int LineTextLength(const Scanner& scan) {
  const char* text = scan.LineBuffer + 1;
  int last = std::min(kLineWidth, scan.PadFrom - 1);
  while (last >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text + last - 8, sizeof word);
    if (word != kEightBlanks) break;
    last -= 8;
  }
  while (last > 0 && IsBlankOrTab(text[last - 1])) --last;
  return last;
}

void NextToken(Scanner& scan, Diagnostics& diag) {
  scan.TokenStart = scan.Column;
  switch (scan.CharClass) {
    case CharKind::kBlank:
      ScanBlankToken(scan);
      break;
    case CharKind::kEndOfLine:
      scan.TokenKind = Token::kBlank;
      break;
    case CharKind::kLetter:
      ScanName(scan, diag);
      break;
    case CharKind::kDigit:
      ScanDecimal(scan);
      break;
    default: {
      const Token single = kSingleTokens[static_cast<unsigned char>(scan.CurrentChar)];
      if (single != Token::kInvalid) {
        scan.TokenKind = single;
        NextChar(scan);
      } else {
        ScanSpecial(scan, diag);
      }
      break;
    }
  }
}

void ParseStatementHead(Scanner& scan, Diagnostics& diag) {
  NextToken(scan, diag);
  if (scan.TokenKind == Token::kName) {
    scan.LabelName = scan.TokenName;
    NextToken(scan, diag);
    scan.HasLabel = true;
  } else {
    scan.HasLabel = false;
  }
  if (scan.TokenKind == Token::kBlank) {
    NextToken(scan, diag);
  } else if (!scan.InMacroBody) {
    RecordDiagnostic(diag, DiagnosticCode::kBlankMissing);
  }
}

void ReadQuotedString(Scanner& scan, Diagnostics& diag, char* field, int width) {
  std::memset(field, ' ', static_cast<std::size_t>(width));
  if (scan.CurrentChar != '\'') {
    RecordDiagnostic(diag, IsBlankOrTab(scan.CurrentChar) ? DiagnosticCode::kStringRequired
                                                          : DiagnosticCode::kOpenQuoteMissing);
    return;
  }
  scan.CollapseBlanks = false;
  NextChar(scan);
  int count = 0;
  while (scan.CurrentChar != '\'' && scan.CharClass != CharKind::kEndOfLine) {
    ++count;
    if (count <= width) field[count - 1] = scan.CurrentChar;
    NextChar(scan);
  }
  scan.CollapseBlanks = true;
  if (scan.CurrentChar == '\'') {
    NextChar(scan);
  } else {
    RecordDiagnostic(diag, DiagnosticCode::kCloseQuoteMissing);
  }
  if (count == 0) RecordDiagnostic(diag, DiagnosticCode::kNullString);
  if (count > width) RecordDiagnostic(diag, DiagnosticCode::kStringTruncated);
}

}  // namespace zarn
