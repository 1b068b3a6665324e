// The anchor of every diagnostic code, and the marking of a statement by anchor. The
// fields are found from the text itself (label, blank run, mnemonic, blank run,
// operands), so a mark does not depend on how far the scanner had got.
#include "source/diagnostic_anchors.h"

#include <array>

#include "source/scanner.h"

namespace zarn {

namespace {

struct AnchorRow {
  DiagnosticCode code;
  Anchor anchor;
};

constexpr std::array<AnchorRow, kMessageCount> kAnchors = {{
    {DiagnosticCode::kCendAssumed, Anchor::kMnemonicAt},
    {DiagnosticCode::kDendAssumed, Anchor::kMnemonicAt},
    {DiagnosticCode::kDsegAssumed, Anchor::kMnemonicAt},
    {DiagnosticCode::kSymbolTruncated, Anchor::kToken},
    {DiagnosticCode::kStringTruncated, Anchor::kOperand},
    {DiagnosticCode::kTrailingOperands, Anchor::kToken},
    {DiagnosticCode::kPendAssumed, Anchor::kMnemonicAt},
    {DiagnosticCode::kByteValueTruncated, Anchor::kOperand},
    {DiagnosticCode::kValueTruncatedWarning, Anchor::kOperand},
    {DiagnosticCode::kNullString, Anchor::kOperand},
    {DiagnosticCode::kLastWarning, Anchor::kStatement},
    {DiagnosticCode::kAbsoluteValueRequired, Anchor::kOperand},
    {DiagnosticCode::kDisplacementTooBig, Anchor::kOperand},
    {DiagnosticCode::kInvalidExpression, Anchor::kOperand},
    {DiagnosticCode::kOutOfBounds, Anchor::kOperand},
    {DiagnosticCode::kDuplicateDefinition, Anchor::kLabel},
    {DiagnosticCode::kInvalidRelocation, Anchor::kOperand},
    {DiagnosticCode::kInvalidOpcode, Anchor::kMnemonic},
    {DiagnosticCode::kInvalidOption, Anchor::kToken},
    {DiagnosticCode::kInvalidRegister, Anchor::kOperand},
    {DiagnosticCode::kInvalidSymbol, Anchor::kToken},
    {DiagnosticCode::kValueTruncated, Anchor::kOperand},
    {DiagnosticCode::kRefAndDef, Anchor::kToken},
    {DiagnosticCode::kCopyOpenError, Anchor::kOperandWord},
    {DiagnosticCode::kExpressionSyntax, Anchor::kOperand},
    {DiagnosticCode::kInvalidAbsoluteDirective, Anchor::kMnemonic},
    {DiagnosticCode::kLabelRequired, Anchor::kMnemonicAt},
    {DiagnosticCode::kBlankMissing, Anchor::kToken},
    {DiagnosticCode::kCommaMissing, Anchor::kToken},
    {DiagnosticCode::kCopyNameMissing, Anchor::kMnemonicAt},
    {DiagnosticCode::kIndirectMissing, Anchor::kOperand},
    {DiagnosticCode::kSymbolRequired, Anchor::kOperand},
    {DiagnosticCode::kOperandMissing, Anchor::kTokenAt},
    {DiagnosticCode::kRegisterRequired, Anchor::kOperand},
    {DiagnosticCode::kOpenQuoteMissing, Anchor::kOperand},
    {DiagnosticCode::kCloseQuoteMissing, Anchor::kOperand},
    {DiagnosticCode::kCloseParenMissing, Anchor::kOperand},
    {DiagnosticCode::kStringRequired, Anchor::kOperand},
    {DiagnosticCode::kStringTooLong, Anchor::kOperand},
    {DiagnosticCode::kOperandConflict, Anchor::kOperand},
    {DiagnosticCode::kSyntaxError, Anchor::kToken},
    {DiagnosticCode::kUndefinedSymbol, Anchor::kToken},
    {DiagnosticCode::kDivideByZero, Anchor::kOperand},
    {DiagnosticCode::kIllegalShiftCount, Anchor::kOperand},
    {DiagnosticCode::kIndexByRegisterZero, Anchor::kOperand},
    {DiagnosticCode::kMacroLineTooLong, Anchor::kStatement},
    {DiagnosticCode::kLongQualifier, Anchor::kToken},
    {DiagnosticCode::kTooManyVariables, Anchor::kToken},
    {DiagnosticCode::kInvalidQualifier, Anchor::kToken},
    {DiagnosticCode::kVariableDefined, Anchor::kToken},
    {DiagnosticCode::kLabelNotDefined, Anchor::kToken},
    {DiagnosticCode::kNoLabel, Anchor::kMnemonicAt},
    {DiagnosticCode::kIfLevelExceeded, Anchor::kMnemonic},
    {DiagnosticCode::kEndifWithoutIf, Anchor::kMnemonic},
    {DiagnosticCode::kMacroProgramError1, Anchor::kStatement},
    {DiagnosticCode::kMacroProgramError2, Anchor::kStatement},
    {DiagnosticCode::kMacroProgramError3, Anchor::kStatement},
    {DiagnosticCode::kMacroProgramError4, Anchor::kStatement},
    {DiagnosticCode::kMacroProgramError5, Anchor::kStatement},
    {DiagnosticCode::kMacroProgramError6, Anchor::kStatement},
    {DiagnosticCode::kLibraryNotMacro, Anchor::kMnemonic},
    {DiagnosticCode::kLibraryEndMissing, Anchor::kMnemonic},
    {DiagnosticCode::kInvalidLibraryPath, Anchor::kOperand},
    {DiagnosticCode::kRecursiveCopy, Anchor::kOperandWord},
}};

constexpr bool AnchorsInCodeOrder() {
  for (int i = 0; i < kMessageCount; ++i) {
    if (DiagnosticNumber(kAnchors[static_cast<std::size_t>(i)].code) != i) return false;
  }
  return true;
}
static_assert(AnchorsInCodeOrder(), "one anchor per diagnostic code, in number order");

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// A character of a name as a user may have typed it: letters of either case, digits,
/// '$', and the '.' of a qualified name.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' ||
         c == '.' || c == '_';
}

/// The statement's text, lineBuffer[1..last].
struct Line {
  const char* text;  // text[1] is column 1
  int last;
  char At(int column) const { return column >= 1 && column <= last ? text[column] : ' '; }
};

int SkipBlanks(const Line& line, int column) {
  while (column <= line.last && IsBlank(line.At(column))) ++column;
  return column;
}

int SkipWord(const Line& line, int column) {
  while (column <= line.last && !IsBlank(line.At(column))) ++column;
  return column;
}

int MnemonicColumn(const Line& line) {
  int column = 1;
  if (!IsBlank(line.At(1))) column = SkipWord(line, 1);
  return SkipBlanks(line, column);
}

int OperandFieldColumn(const Line& line) {
  return SkipBlanks(line, SkipWord(line, MnemonicColumn(line)));
}

DiagnosticMark Span(const Line& line, int from, int to) {
  DiagnosticMark mark;
  mark.column = from;
  mark.endColumn = to;
  for (int c = from; c < to; ++c) mark.subject += line.At(c);
  return mark;
}

DiagnosticMark At(int column) {
  DiagnosticMark mark;
  mark.column = mark.endColumn = column;
  return mark;
}

/// The end of the token that starts at `column`: a name run, a quoted string, or
/// one character.
int TokenEnd(const Line& line, int column) {
  const char c = line.At(column);
  if (IsNameChar(c)) {
    while (column <= line.last && IsNameChar(line.At(column))) ++column;
    return column;
  }
  if (c == '\'') {
    ++column;
    while (column <= line.last && line.At(column) != '\'') ++column;
    return column <= line.last ? column + 1 : column;
  }
  return column + 1;
}

/// The token the scanner read last: the one at tokenStart, or, when that is a
/// separator (a blank, a comma, the end of the line), the one before it.
DiagnosticMark TokenMark(const Line& line, const Scanner& scan) {
  int start = scan.tokenStart >= 1 && scan.tokenStart <= line.last ? scan.tokenStart : 0;
  if (start == 0 || IsBlank(line.At(start)) || line.At(start) == ',') {
    int back = start == 0 ? line.last : start - 1;
    while (back >= 1 && IsBlank(line.At(back))) --back;
    if (back < 1) return At(start == 0 ? line.last + 1 : start);
    if (IsNameChar(line.At(back))) {
      while (back > 1 && IsNameChar(line.At(back - 1))) --back;
    }
    start = back;
  }
  return Span(line, start, TokenEnd(line, start));
}

/// The operand, between the field's start or a comma and the next comma or the end
/// of the field (commas and blanks inside quotes do not count), that holds `column`;
/// the last one when `column` lies past the field.
DiagnosticMark OperandMark(const Line& line, int column) {
  const int field = OperandFieldColumn(line);
  int start = field;
  bool quoted = false;
  int c = field;
  for (; c <= line.last; ++c) {
    const char ch = line.At(c);
    if (ch == '\'') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(ch)) {
      break;
    } else if (!quoted && ch == ',') {
      if (column <= c) return Span(line, start, c);
      start = c + 1;
    }
  }
  return Span(line, start, c);
}

}  // namespace

Anchor AnchorOf(DiagnosticCode code) {
  const int n = DiagnosticNumber(code);
  return n < kMessageCount ? kAnchors[static_cast<std::size_t>(n)].anchor : Anchor::kStatement;
}

DiagnosticMark MarkDiagnostic(const Scanner& scan, DiagnosticCode code) {
  const Line line{scan.lineBuffer, LineTextLength(scan)};
  switch (AnchorOf(code)) {
    case Anchor::kStatement:
      break;
    case Anchor::kLabel:
      if (!IsBlank(line.At(1))) return Span(line, 1, TokenEnd(line, 1));
      return TokenMark(line, scan);
    case Anchor::kMnemonic: {
      const int column = MnemonicColumn(line);
      return Span(line, column, SkipWord(line, column));
    }
    case Anchor::kMnemonicAt:
      return At(MnemonicColumn(line));
    case Anchor::kToken:
      return TokenMark(line, scan);
    case Anchor::kTokenAt:
      return At(TokenMark(line, scan).endColumn);
    case Anchor::kOperand: {
      const int token = scan.tokenStart >= 1 ? scan.tokenStart : line.last + 1;
      return OperandMark(line, token);
    }
    case Anchor::kOperandWord: {
      const int column = OperandFieldColumn(line);
      return Span(line, column, SkipWord(line, column));
    }
  }
  return At(1);
}

}  // namespace zarn
