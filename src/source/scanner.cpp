// The character scanner: blank collapsing, token kinds, numeric and character
// constants, the statement head and quoted strings.
#include "source/scanner.h"

#include <algorithm>
#include <cstring>

#include "source/diagnostics.h"

namespace zarn {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

CharKind Classify(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c == ' ' || c == '\t') return CharKind::kBlank;
  if (c >= '0' && c <= '9') return CharKind::kDigit;
  if ((c >= 'A' && c <= 'Z') || c == '$' || c == ';') return CharKind::kLetter;
  return CharKind::kSpecial;
}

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

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ScanName(Scanner& scan, Diagnostics& diag) {
  scan.TokenKind = Token::kName;
  scan.TokenName = kBlankName6;
  int taken = 0;
  while (scan.CharClass == CharKind::kLetter || scan.CharClass == CharKind::kDigit) {
    if (taken < 6) scan.TokenName[taken] = scan.CurrentChar;
    ++taken;
    NextChar(scan);
  }
  if (taken == 1 && scan.TokenName[0] == '$') scan.TokenKind = Token::kLocation;
  if (taken > 6) RecordDiagnostic(diag, DiagnosticCode::kSymbolTruncated);
  if (scan.TokenKind == Token::kName && scan.CurrentChar == '.') {
    NextChar(scan);
    scan.TokenQualifier = {' ', ' '};
    int qualified = 0;
    while (scan.CharClass == CharKind::kLetter || scan.CharClass == CharKind::kDigit) {
      if (qualified < 2) scan.TokenQualifier[qualified] = scan.CurrentChar;
      ++qualified;
      NextChar(scan);
    }
    if (qualified >= 1) scan.TokenKind = Token::kQualified;
    if (qualified > 2) RecordDiagnostic(diag, DiagnosticCode::kLongQualifier);
  }
}

void ScanDecimal(Scanner& scan) {
  scan.TokenKind = Token::kNumber;
  std::uint32_t value = 0;
  while (scan.CharClass == CharKind::kDigit) {
    value = value * 10 + static_cast<std::uint32_t>(scan.CurrentChar - '0');
    NextChar(scan);
  }
  scan.TokenValue = static_cast<std::int32_t>(value);
}

void ScanHex(Scanner& scan, Diagnostics& diag) {
  scan.TokenKind = Token::kNumber;
  std::uint32_t value = 0;
  NextChar(scan);
  if (IsBlankOrTab(scan.CurrentChar)) RecordDiagnostic(diag, DiagnosticCode::kInvalidSymbol);
  for (int d; (d = HexDigitValue(scan.CurrentChar)) >= 0; NextChar(scan)) {
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  scan.TokenValue = static_cast<std::int32_t>(value);
}

void ScanBinary(Scanner& scan, Diagnostics& diag) {
  scan.TokenKind = Token::kNumber;
  std::uint32_t value = 0;
  NextChar(scan);
  if (IsBlankOrTab(scan.CurrentChar)) RecordDiagnostic(diag, DiagnosticCode::kInvalidSymbol);
  while (scan.CurrentChar == '0' || scan.CurrentChar == '1') {
    value = value * 2 + static_cast<std::uint32_t>(scan.CurrentChar - '0');
    NextChar(scan);
  }
  scan.TokenValue = static_cast<std::int32_t>(value);
}

// The step past the closing quote is made while blank collapsing is still off.
void ScanCharacterConstant(Scanner& scan, Diagnostics& diag) {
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

void ScanSpecial(Scanner& scan, Diagnostics& diag) {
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
    case '*':
      kind = Token::kStar;
      break;
    case '/':
      kind = Token::kSlash;
      break;
    case '=':
      kind = Token::kEqual;
      break;
    case '>':
      if (StartsHexConstant(scan)) {
        ScanHex(scan, diag);
        return;
      }
      kind = Token::kGreater;
      break;
    case '?':
      ScanBinary(scan, diag);
      return;
    case '\'':
      ScanCharacterConstant(scan, diag);
      return;
    case '<':
      kind = Token::kLess;
      break;
    case '&':
      kind = Token::kAmpersand;
      break;
    case '(':
      kind = Token::kLParen;
      break;
    case ')':
      kind = Token::kRParen;
      break;
    case ',':
      kind = Token::kComma;
      break;
    case '`':
      kind = Token::kGrave;
      break;
    case '@':
      kind = Token::kAt;
      break;
    case '%':
      kind = Token::kPercent;
      break;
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
  scan.LineBuffer[0] = ' ';
  std::memcpy(scan.LineBuffer + 1, text.data(), n);
  std::memset(scan.LineBuffer + 1 + n, ' ', kLineWidth + 1 - n);
  scan.Column = 0;
}

void NextChar(Scanner& scan) {
  ++scan.Column;
  if (scan.Column > kLineWidth) {
    scan.Column = 0;
    scan.CurrentChar = ' ';
    scan.CharClass = CharKind::kEndOfLine;
    return;
  }
  scan.CurrentChar = scan.LineBuffer[scan.Column];
  scan.CharClass = Classify(scan.CurrentChar);
  if (scan.CharClass == CharKind::kBlank && scan.CollapseBlanks) {
    while (scan.Column < kLineWidth && IsBlankOrTab(scan.LineBuffer[scan.Column + 1])) {
      ++scan.Column;
    }
  }
}

void NextToken(Scanner& scan, Diagnostics& diag) {
  scan.TokenStart = scan.Column;
  switch (scan.CharClass) {
    case CharKind::kBlank:
      scan.TokenKind = Token::kBlank;
      NextChar(scan);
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
    default:
      ScanSpecial(scan, diag);
      break;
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
