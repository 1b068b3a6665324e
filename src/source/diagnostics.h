// Per-statement diagnostics: codes recorded against the statement being processed,
// at most 10, and only while recordingOn (pass 2). Also the two operand separators.
#pragma once

#include "source/diagnostic_anchors.h"
#include "source/scanner.h"
#include "tables/messages.h"

namespace zarn {

/// The codes a statement may hold; later ones are dropped.
inline constexpr int kMaxStatementDiagnostics = 10;

struct Diagnostics {
  DiagnosticCode diagnosticList[kMaxStatementDiagnostics] = {};  // [0, diagnosticCount)
  DiagnosticMark marks[kMaxStatementDiagnostics];                // the column and subject of each
  int diagnosticCount = 0;
  bool recordingOn = false;
  // The scanner whose statement a recorded code is marked on (nullptr: none).
  const Scanner* scanner = nullptr;
};

/// Records `code` against the current statement when recording is on and fewer
/// than 10 codes are held; later codes are dropped silently. The code is marked on
/// the scanner's statement as its anchor says.
void RecordDiagnostic(Diagnostics& diag, DiagnosticCode code);

/// Makes sure the scanner stands on a comma or at the end of the operand field:
/// kSyntaxError once when it does not, then scans tokens until a comma or a blank token.
void SkipToFieldEnd(Scanner& scan, Diagnostics& diag);

/// Requires a comma followed by a further operand; true with the scanner on the
/// operand's first token, false (kOperandMissing recorded) when the field ends.
/// Inline: it follows nearly every first operand.
inline bool ExpectCommaOperand(Scanner& scan, Diagnostics& diag) {
  if (scan.tokenKind != Token::kComma) SkipToFieldEnd(scan, diag);
  if (scan.tokenKind == Token::kBlank) {
    RecordDiagnostic(diag, DiagnosticCode::kOperandMissing);
    return false;
  }
  NextToken(scan, diag);
  if (scan.tokenKind == Token::kBlank) {
    RecordDiagnostic(diag, DiagnosticCode::kOperandMissing);
    return false;
  }
  return true;
}

}  // namespace zarn
