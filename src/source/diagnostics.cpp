// Per-statement diagnostics and the two operand separators.
#include "source/diagnostics.h"

#include "source/scanner.h"

namespace zarn {

// Collects a statement's diagnostic codes in fixed arrays, and moves the scanner past leftover
// operand text, reporting that through the same arrays.
void RecordDiagnostic(Diagnostics& diag, DiagnosticCode code) {
  if (!diag.recordingOn) return;
  if (diag.diagnosticCount >= kMaxStatementDiagnostics) return;
  // Uses the index the code takes below, so mark and code stay paired; without a scanner the
  // slot's mark is left unchanged.
  if (diag.scanner != nullptr)
    diag.marks[diag.diagnosticCount] = MarkDiagnostic(*diag.scanner, code);
  diag.diagnosticList[diag.diagnosticCount++] = code;
}

// The error is recorded before any token is skipped, while the scanner still stands on the
// unexpected one.
void SkipToFieldEnd(Scanner& scan, Diagnostics& diag) {
  if (scan.tokenKind != Token::kComma && scan.tokenKind != Token::kBlank)
    RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
  while (scan.tokenKind != Token::kComma && scan.tokenKind != Token::kBlank) NextToken(scan, diag);
}

}  // namespace zarn
