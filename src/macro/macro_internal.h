// Interfaces shared inside the macro processor: the store and expansion on one
// side, references, conditions, assignments and libraries on the other.
#pragma once

#include <cstdint>

#include "macro/macro_state.h"
#include "source/scanner.h"

namespace zarn {

struct MacroParts;

/// Bytes that mark the encoded parts of a stored body line: a directive line starts
/// with kDirectiveMark; a reference with kPlainMark or kColonMark, then 0x80 + index,
/// then optionally '.' and 0x80 + QualifierCode.
inline constexpr char kDirectiveMark = '^';
inline constexpr char kPlainMark = '`';
inline constexpr char kColonMark = '~';

enum QualifierCode : int {
  kQualS = 1,
  kQualV = 2,
  kQualL = 3,
  kQualA = 4,
  kQualSS = 5,
  kQualSV = 6,
  kQualSA = 7,
  kQualSL = 8,
};

/// Advances Column by one; past 115 sets a blank and EndOfLine (Column not reset),
/// otherwise takes the byte unchanged with charClass Letter. Inline: the macro
/// processor reads its body lines a byte at a time.
inline void NextRawChar(Scanner& scan) {
  ++scan.column;
  if (scan.column > kLineWidth) {
    scan.currentChar = ' ';
    scan.charClass = CharKind::kEndOfLine;
    return;
  }
  scan.currentChar = scan.lineBuffer[scan.column];
  scan.charClass = CharKind::kLetter;
}

/// currentChar is the first byte of an encoded reference (grave accent or '~'):
/// decodes it (Token::kPlainRef or Token::kQualRef), finds/creates the symbol of a symbol
/// qualifier, and when `produce` is set evaluates it into as.macros.ref. Leaves the scanner on the
/// byte after the reference.
void FetchReference(const MacroParts& as, bool produce);

/// Executes the $ASG line being expanded; the scanner stands on the value's first character.
void AssignVariable(const MacroParts& as);

/// Evaluates the $IF condition starting at the current token.
bool EvaluateCondition(const MacroParts& as);

/// Index of `name` in the variableNameList of the definition in progress, or -1.
int FindVariableName(const MacroState& macros, const Name6& name);
void DeclareVariable(MacroState& macros, Diagnostics& diag, MacroEntry* entry, const Name6& name);

/// Body line n of `entry` into `buffer` (1-based, 116 bytes): blanks and
/// kMacroProgramError1 without an entry, blanks and kMacroProgramError4 past lineCount, 115 '*'
/// when not defined, else the record.
void ReadBodyLine(MacroState& macros, Diagnostics& diag, MacroEntry* entry, int n, char* buffer);

/// Fills the current VariableTable from the call's operand field.
void BindParameters(const MacroParts& as, int parameterCount);

/// Validates a library path, records its length; false (kInvalidLibraryPath recorded) when
/// rejected.
bool CheckLibraryPath(Diagnostics& diag, LibraryEntry& entry);
/// Reads path + "MLIST" and hides the listed mnemonic rows / macros.
void ReadLibraryDirectory(const MacroParts& as, LibraryEntry& entry);

/// FetchReference that also answers the symbol a symbol qualifier (SS SV SA SL)
/// reached: nullptr for the other qualifiers and after kUndefinedSymbol (text longer than 6).
SymbolEntry* FetchReferenceSymbol(const MacroParts& as, bool produce);

/// The $IF / $ELSE / $ENDIF state of one expansion (not shared with nested calls).
/// A body line is skipped while Skipping().
inline constexpr int kMaxIfLevel = 44;
/// A level's fields are set by the $IF that opens it before anything reads them, so
/// an expansion does not clear the whole stack when it starts.
struct ConditionalLevel {
  bool falseBranch;
  bool outerFalse;
  bool elseSeen;
};
struct ConditionalState {
  int level = 0;                        // open $IFs, 0..44
  bool falseBranch = false;             // this branch is not generated (its condition said so)
  bool outerFalse = false;              // an enclosing branch is not generated
  ConditionalLevel stack[kMaxIfLevel];  // level n is stack[n - 1]
  bool Skipping() const { return falseBranch || outerFalse; }
};

/// The three directives, called by ExpandMacro on a directive line (also while
/// skipping) with the scanner on the first character of the operand field (after
/// the directive word and the one NextRawChar). `endExpansion` is set when the
/// expansion must end (kIfLevelExceeded; a second $ELSE; an unmatched $ENDIF).
void DoIf(const MacroParts& as, ConditionalState& cond, bool& endExpansion);
void DoElse(Diagnostics& diag, ConditionalState& cond, bool& endExpansion);
void DoEndif(Diagnostics& diag, ConditionalState& cond, bool& endExpansion);

}  // namespace zarn
