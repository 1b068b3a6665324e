// The paged listing: headers, statement lines by LineKind, diagnostic lines (also on
// the console) and the last-error chain.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"
#include "source/diagnostics.h"

namespace zarn {

struct Assembly;
struct ExprResult;
struct SectionRecord;

struct Listing {
  std::unique_ptr<OutputFile> file;
  int PageNumber = 0;
  int PageLineCount = 100;
  char LinePrefix = ' ';
  int LineNumber = 0;
  char PageTitle[50];
  char RunDate[8];  // MM-DD-YY
  char RunTime[8];  // HH:MM:SS
  int ErrorCount = 0;
  int WarningCount = 0;
  int LastErrorLine = 0;
  char LastErrorPrefix = ' ';
  int RunErrorCount = 0;  // errors listed in the whole run (exit status)
  Listing();
};

/// Fills RunDate and RunTime from the host clock.
void ReadRunClock(Assembly& as);

void ListLine(Assembly& as, bool withSource, int kind, const ExprResult& value);
void ListDiagnostics(Assembly& as);

/// One diagnostic of the statement in hand on standard error in the gnu form:
/// "FILE:LINE: error: TEXT" (or "warning:"), then for a generated statement one
/// "FILE:LINE: note: in expansion of macro NAME" per macro, innermost last.
void WriteGnuDiagnostic(Assembly& as, DiagnosticCode code);
void NewPage(Assembly& as);
void WriteDecimal4(OutputFile& file, int n);
void WriteHexColumn(OutputFile& file, int value, int digits);

/// Appends n as exactly 4 decimal digits (its last 4 digits).
void AppendDecimal4(std::string& out, int n);

/// Writes `text` and a line end to the listing file (no page accounting).
void WriteListingLine(Assembly& as, std::string_view text);

/// The relocation mark of a section-relative value: ' for the program section
/// (also for nullptr), " for the data section, + for a common section.
char SectionMark(const SectionRecord* section);

/// The mark shown after a listed word: blank unless the value is section-relative.
char RelocationMark(Assembly& as, const ExprResult& value);

}  // namespace zarn
