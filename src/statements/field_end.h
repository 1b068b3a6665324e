// The end of a directive's operand field.
#pragma once

#include "source/diagnostics.h"
#include "source/scanner.h"

namespace zarn {

/// The operand field must end at the token in hand: anything but a blank there is
/// kTrailingOperands.
inline void CheckFieldEnd(const Scanner& scan, Diagnostics& diag) {
  if (scan.tokenKind != Token::kBlank) RecordDiagnostic(diag, DiagnosticCode::kTrailingOperands);
}

}  // namespace zarn
