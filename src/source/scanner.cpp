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

/// The character after currentChar without moving; after column 115 it is the
/// blank of column 116.
char PeekNext(const Scanner& scan) {
  return scan.column < kLineWidth ? scan.lineBuffer[scan.column + 1] : ' ';
}

/// A '>' starts a hexadecimal constant after these characters, or in column 1.
bool StartsHexConstant(const Scanner& scan) {
  if (scan.column <= 1) return true;
  switch (scan.lineBuffer[scan.column - 1]) {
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
  scan.column = column - 1;
  NextChar(scan);
}

/// What follows a name in the rare cases: the diagnostic of a name longer than 6
/// characters, and a qualifier after a period.
[[gnu::noinline]] void ScanNameSuffix(Scanner& scan, Diagnostics& diag, int taken) {
  if (taken > 6) RecordDiagnostic(diag, DiagnosticCode::kSymbolTruncated);
  if (scan.tokenKind == Token::kName && scan.currentChar == '.') {
    NextChar(scan);
    scan.tokenQualifier = {' ', ' '};
    int qualified = 0;
    if (IsNameClass(scan.charClass)) {
      const int qualifierStart = scan.column;
      const int qualifierEnd = EndOfNameRun(scan.lineBuffer, qualifierStart + 1);
      qualified = qualifierEnd - qualifierStart;
      scan.tokenQualifier[0] = scan.currentChar;
      if (qualified > 1) scan.tokenQualifier[1] = scan.lineBuffer[qualifierStart + 1];
      MoveTo(scan, qualifierEnd);
    }
    if (qualified >= 1) scan.tokenKind = Token::kQualified;
    if (qualified > 2) RecordDiagnostic(diag, DiagnosticCode::kLongQualifier);
  }
}

// The current character belongs to the name whatever it is (its class says so); the
// rest of the run is read straight from the line.
[[gnu::noinline]] void ScanName(Scanner& scan, Diagnostics& diag) {
  const int start = scan.column;
  const int end = EndOfNameRun(scan.lineBuffer, start + 1);
  const int taken = end - start;
  TakeName(scan.lineBuffer + start, taken, scan.tokenName);
  scan.tokenName[0] = scan.currentChar;
  scan.tokenKind = taken == 1 && scan.currentChar == '$' ? Token::kLocation : Token::kName;
  MoveTo(scan, end);
  if (taken > 6 || scan.currentChar == '.') [[unlikely]] {
    ScanNameSuffix(scan, diag, taken);
  }
}

[[gnu::noinline]] void ScanDecimal(Scanner& scan) {
  scan.tokenKind = Token::kNumber;
  std::uint32_t value = static_cast<std::uint32_t>(scan.currentChar - '0');
  int column = scan.column + 1;
  for (; column <= kLineWidth && Classify(scan.lineBuffer[column]) == CharKind::kDigit; ++column) {
    value = value * 10 + static_cast<std::uint32_t>(scan.lineBuffer[column] - '0');
  }
  MoveTo(scan, column);
  scan.tokenValue = static_cast<std::int32_t>(value);
}

/// A hexadecimal (radix 16) or binary (radix 2) constant, the scanner on its marker.
/// The digits are read straight from the line, then the scanner moves past them. A
/// blank or the end of the line right after the marker is an invalid symbol.
void ScanRadixConstant(Scanner& scan, Diagnostics& diag, int radix) {
  scan.tokenKind = Token::kNumber;
  int column = scan.column + 1;
  if (column > kLineWidth || IsBlankOrTab(scan.lineBuffer[column])) {
    RecordDiagnostic(diag, DiagnosticCode::kInvalidSymbol);
  }
  std::uint32_t value = 0;
  for (; column <= kLineWidth; ++column) {
    const int digit = kHexDigits[static_cast<unsigned char>(scan.lineBuffer[column])];
    if (digit < 0 || digit >= radix) break;
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
  }
  MoveTo(scan, column);
  scan.tokenValue = static_cast<std::int32_t>(value);
}

// The step past the closing quote is made while blank collapsing is still off.
[[gnu::noinline]] void ScanCharacterConstant(Scanner& scan, Diagnostics& diag) {
  scan.tokenKind = Token::kNumber;
  scan.collapseBlanks = false;
  std::uint32_t value = 0;
  int count = 0;
  NextChar(scan);
  for (;;) {
    if (scan.charClass == CharKind::kEndOfLine) {
      RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
      break;
    }
    char c = scan.currentChar;
    if (c == '\'') {
      NextChar(scan);
      if (scan.charClass == CharKind::kEndOfLine || scan.currentChar != '\'') break;
    }
    ++count;
    if (count <= 2) value = value * 256 + static_cast<unsigned char>(c);
    NextChar(scan);
  }
  if (count > 2 && !scan.inMacroBody) RecordDiagnostic(diag, DiagnosticCode::kStringTruncated);
  scan.collapseBlanks = true;
  scan.tokenValue = static_cast<std::int32_t>(value);
}

/// A one- or two-character operator: `pair` when the next character is `second`.
Token PairOr(Scanner& scan, char second, Token pair, Token single) {
  if (PeekNext(scan) == second) {
    ++scan.column;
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
  switch (scan.currentChar) {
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
  scan.tokenKind = kind;
  NextChar(scan);
}

}  // namespace

Scanner::Scanner() { std::memset(lineBuffer, ' ', sizeof lineBuffer); }

void LoadLine(Scanner& scan, std::string_view text) {
  std::size_t n = std::min<std::size_t>(text.size(), kLineWidth);
  // Blanks over the whole line first: a fill of a fixed size costs a few stores,
  // where one of the length left after the text costs a call.
  std::memset(scan.lineBuffer, ' ', kLineWidth + 2);
  if (n > 0) std::memcpy(scan.lineBuffer + 1, text.data(), n);  // an empty view may have no data
  scan.padFrom = static_cast<int>(n) + 1;
  scan.column = 0;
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
  const char* text = scan.lineBuffer + 1;
  int last = std::min(kLineWidth, scan.padFrom - 1);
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
  scan.tokenStart = scan.column;
  switch (scan.charClass) {
    case CharKind::kBlank:
      ScanBlankToken(scan);
      break;
    case CharKind::kEndOfLine:
      scan.tokenKind = Token::kBlank;
      break;
    case CharKind::kLetter:
      ScanName(scan, diag);
      break;
    case CharKind::kDigit:
      ScanDecimal(scan);
      break;
    default: {
      const Token single = kSingleTokens[static_cast<unsigned char>(scan.currentChar)];
      if (single != Token::kInvalid) {
        scan.tokenKind = single;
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
  if (scan.tokenKind == Token::kName) {
    scan.labelName = scan.tokenName;
    NextToken(scan, diag);
    scan.hasLabel = true;
  } else {
    scan.hasLabel = false;
  }
  if (scan.tokenKind == Token::kBlank) {
    NextToken(scan, diag);
  } else if (!scan.inMacroBody) {
    RecordDiagnostic(diag, DiagnosticCode::kBlankMissing);
  }
}

void ReadQuotedString(Scanner& scan, Diagnostics& diag, char* field, int width) {
  std::memset(field, ' ', static_cast<std::size_t>(width));
  if (scan.currentChar != '\'') {
    RecordDiagnostic(diag, IsBlankOrTab(scan.currentChar) ? DiagnosticCode::kStringRequired
                                                          : DiagnosticCode::kOpenQuoteMissing);
    return;
  }
  scan.collapseBlanks = false;
  NextChar(scan);
  int count = 0;
  while (scan.currentChar != '\'' && scan.charClass != CharKind::kEndOfLine) {
    ++count;
    if (count <= width) field[count - 1] = scan.currentChar;
    NextChar(scan);
  }
  scan.collapseBlanks = true;
  if (scan.currentChar == '\'') {
    NextChar(scan);
  } else {
    RecordDiagnostic(diag, DiagnosticCode::kCloseQuoteMissing);
  }
  if (count == 0) RecordDiagnostic(diag, DiagnosticCode::kNullString);
  if (count > width) RecordDiagnostic(diag, DiagnosticCode::kStringTruncated);
}

}  // namespace zarn
