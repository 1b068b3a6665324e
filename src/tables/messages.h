// Every diagnostic the assembler records: its name, the number it is counted and
// ordered by (below 10 a warning), and its text, blank-padded to 32 characters when
// listed.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarn {

// X(name, number, text), in number order; the numbers run 0..63 without a gap.
#define ZARN_DIAGNOSTICS(X)                                           \
  X(kCendAssumed, 0, "WARNING - 'CEND' ASSUMED")                      \
  X(kDendAssumed, 1, "WARNING - 'DEND' ASSUMED")                      \
  X(kDsegAssumed, 2, "WARNING - 'DSEG' ASSUMED")                      \
  X(kSymbolTruncated, 3, "WARNING - SYMBOL TRUNCATED")                \
  X(kStringTruncated, 4, "WARNING - STRING TRUNCATED")                \
  X(kTrailingOperands, 5, "WARNING - TRAILING OPERAND(S)")            \
  X(kPendAssumed, 6, "WARNING - 'PEND' ASSUMED")                      \
  X(kByteValueTruncated, 7, "WARNING - BYTE VALUE TRUNCATED")         \
  X(kValueTruncatedWarning, 8, "WARNING - VALUE TRUNCATED")           \
  X(kNullString, 9, "WARNING - NULL STRING DEFINED")                  \
  X(kLastWarning, 10, "**LAST WARNING")                               \
  X(kAbsoluteValueRequired, 11, "ABSOLUTE VALUE REQUIRED")            \
  X(kDisplacementTooBig, 12, "DISPLACEMENT TOO BIG")                  \
  X(kInvalidExpression, 13, "INVALID EXPRESSION")                     \
  X(kOutOfBounds, 14, "EXPRESSION OUT OF BOUNDS")                     \
  X(kDuplicateDefinition, 15, "DUPLICATE DEFINITION")                 \
  X(kInvalidRelocation, 16, "INVALID RELOCATION TYPE")                \
  X(kInvalidOpcode, 17, "INVALID OPCODE")                             \
  X(kInvalidOption, 18, "INVALID OPTION")                             \
  X(kInvalidRegister, 19, "INVALID REGISTER VALUE")                   \
  X(kInvalidSymbol, 20, "INVALID SYMBOL")                             \
  X(kValueTruncated, 21, "VALUE TRUNCATED")                           \
  X(kRefAndDef, 22, "SYMBOL USED IN BOTH REF AND DEF")                \
  X(kCopyOpenError, 23, "COPY FILE OPEN ERROR")                       \
  X(kExpressionSyntax, 24, "EXPRESSION SYNTAX ERROR")                 \
  X(kInvalidAbsoluteDirective, 25, "INVALID ABSOLUTE CODE DIRECTIVE") \
  X(kLabelRequired, 26, "LABEL REQUIRED")                             \
  X(kBlankMissing, 27, "BLANK MISSING")                               \
  X(kCommaMissing, 28, "COMMA MISSING")                               \
  X(kCopyNameMissing, 29, "COPY FILENAME MISSING")                    \
  X(kIndirectMissing, 30, "INDIRECT (*) MISSING")                     \
  X(kSymbolRequired, 31, "SYMBOL REQUIRED")                           \
  X(kOperandMissing, 32, "OPERAND MISSING")                           \
  X(kRegisterRequired, 33, "REGISTER REQUIRED")                       \
  X(kOpenQuoteMissing, 34, "OPEN QUOTE MISSING")                      \
  X(kCloseQuoteMissing, 35, "CLOSE QUOTE MISSING")                    \
  X(kCloseParenMissing, 36, "CLOSE PARENTHESIS MISSING")              \
  X(kStringRequired, 37, "STRING REQUIRED")                           \
  X(kStringTooLong, 38, "STRING EXCEEDS LEGAL LIMITS")                \
  X(kOperandConflict, 39, "PASS1/PASS2 OPERAND CONFLICT")             \
  X(kSyntaxError, 40, "SYNTAX ERROR")                                 \
  X(kUndefinedSymbol, 41, "UNDEFINED SYMBOL")                         \
  X(kDivideByZero, 42, "DIVIDE BY ZERO")                              \
  X(kIllegalShiftCount, 43, "ILLEGAL SHIFT COUNT")                    \
  X(kIndexByRegisterZero, 44, "CANNOT INDEX BY REGISTER ZERO")        \
  X(kMacroLineTooLong, 45, "MACRO LINE TOO LONG")                     \
  X(kLongQualifier, 46, "LONG MACRO VARIABLE QUALIFIER")              \
  X(kTooManyVariables, 47, "TOO MANY MACRO VARIABLES")                \
  X(kInvalidQualifier, 48, "INVALID MACRO QUALIFIER")                 \
  X(kVariableDefined, 49, "VARIABLE ALREADY DEFINED")                 \
  X(kLabelNotDefined, 50, "LABEL NOT DEFINED")                        \
  X(kNoLabel, 51, "NO LABEL SPECIFIED")                               \
  X(kIfLevelExceeded, 52, "$IF LEVEL EXCEEDED")                       \
  X(kEndifWithoutIf, 53, "$ENDIF/$ELSE WITHOUT $IF")                  \
  X(kMacroProgramError1, 54, "MACRO PROGRAM ERROR 1")                 \
  X(kMacroProgramError2, 55, "MACRO PROGRAM ERROR 2")                 \
  X(kMacroProgramError3, 56, "MACRO PROGRAM ERROR 3")                 \
  X(kMacroProgramError4, 57, "MACRO PROGRAM ERROR 4")                 \
  X(kMacroProgramError5, 58, "MACRO PROGRAM ERROR 5")                 \
  X(kMacroProgramError6, 59, "MACRO PROGRAM ERROR 6")                 \
  X(kLibraryNotMacro, 60, "LIBRARY MACRO NOT DEFINED")                \
  X(kLibraryEndMissing, 61, "LIBRARY MACRO $END MISSING")             \
  X(kInvalidLibraryPath, 62, "INVALID LIBRARY PATH")                  \
  X(kRecursiveCopy, 63, "RECURSIVE COPY")

// Gives each diagnostic a one-byte code whose value is its number in the list above, and offers
// lookups from that code to its number, name, text and severity. The list is the single source: it
// is expanded here into enumerators and again in the message tables into rows, so a name, its
// number and its text cannot drift apart. The number doubles as the table index and as the
// severity test, which is why the order of the list matters. Moving a diagnostic across the
// boundary at 10 changes whether it counts as a warning; kLastWarning, at 10, does not.
enum class DiagnosticCode : std::uint8_t {
// The text argument is unused here, but the macro must still accept it because each entry passes
// three arguments. With it, X(kInvalidOpcode, 17, ...) becomes kInvalidOpcode = 17. The explicit
// value keeps the number tied to the entry instead of to its position.
#define ZARN_DIAGNOSTIC_ENUMERATOR(name, number, text) name = number,
  // The expansion ends each enumerator with a comma, including the last one, which an enum allows.
  // The helper macro is undefined right after use so that it does not leak into the files that
  // include this header.
  ZARN_DIAGNOSTICS(ZARN_DIAGNOSTIC_ENUMERATOR)
#undef ZARN_DIAGNOSTIC_ENUMERATOR
};

// Kept by hand, so it has to change together with the list. A new diagnostic takes number 64 at
// the end and raises this to 65; without that, the row table gets one initializer too many and
// does not compile. Raising it without adding an entry leaves a zeroed last row, which the order
// assertion rejects. The lookups also use it as their upper bound.
inline constexpr int kMessageCount = 64;
// The fixed length of each text that MessageText returns. A text may fill it exactly, but a longer
// one stops the build through the length assertion instead of being cut. "INVALID OPCODE" has 14
// characters and so is followed by 18 blanks.
inline constexpr int kMessageWidth = 32;

/// The number of `code` (0..63).
constexpr int DiagnosticNumber(DiagnosticCode code) { return static_cast<int>(code); }

/// The 32-character text of `code`, trailing blanks included.
std::string_view MessageText(DiagnosticCode code);

/// The name of `code` as machine-readable outputs give it: the enumerator without its
/// leading k ("InvalidOpcode").
std::string_view DiagnosticName(DiagnosticCode code);

/// Codes below 10 are warnings.
constexpr bool IsWarning(DiagnosticCode code) { return DiagnosticNumber(code) < 10; }

}  // namespace zarn
