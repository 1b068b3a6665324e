// Where on its statement each diagnostic code points, and what it names: one row per
// code, so that no call site decides its own column or subject.
#pragma once

#include <cstdint>
#include <string>

#include "tables/messages.h"

namespace zarn {

struct Scanner;

/// The part of the statement a code is about.
enum class Anchor : std::uint8_t {
  kStatement,    // the statement as a whole: column 1, no subject
  kLabel,        // the label field (the token in hand when the statement has none)
  kMnemonic,     // the mnemonic field
  kMnemonicAt,   // the mnemonic's column, no subject
  kToken,        // the token just read (the one before, when that is a separator)
  kTokenAt,      // the column of the token in hand, no subject
  kOperand,      // the operand (between commas) holding the token just read
  kOperandWord,  // the operand field's first word (a file name)
};

/// The anchor of `code`.
Anchor AnchorOf(DiagnosticCode code);

/// The column range and subject of a diagnostic on the statement in the scanner's
/// line buffer.
struct DiagnosticMark {
  int column = 1;
  int endColumn = 1;  // one past the subject
  std::string subject;
};

/// Marks `code` on the statement in hand as its anchor says.
DiagnosticMark MarkDiagnostic(const Scanner& scan, DiagnosticCode code);

}  // namespace zarn
