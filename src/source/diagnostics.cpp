// Per-statement diagnostics and the two operand separators.
#include "source/diagnostics.h"

#include "source/scanner.h"

namespace zarn {

void RecordDiagnostic(Diagnostics& diag, DiagnosticCode code) {
  if (!diag.RecordingOn) return;
  if (diag.DiagnosticCount >= kMaxStatementDiagnostics) return;
  if (diag.scanner != nullptr)
    diag.Marks[diag.DiagnosticCount] = MarkDiagnostic(*diag.scanner, code);
  diag.DiagnosticList[diag.DiagnosticCount++] = code;
}

void SkipToFieldEnd(Scanner& scan, Diagnostics& diag) {
  if (scan.TokenKind != Token::kComma && scan.TokenKind != Token::kBlank)
    RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
  while (scan.TokenKind != Token::kComma && scan.TokenKind != Token::kBlank) NextToken(scan, diag);
}

}  // namespace zarn
