// Where the run's messages go: the console form (diagnostics echoed on standard
// output with their statement, as the listing shows them) or the gnu form (one line
// per diagnostic on standard error, FILE:LINE: error: TEXT), and whether the banner
// and the summaries are shown.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace zarn {

/// kConsole: under the statement on standard output; kGnu: FILE:LINE:COL: lines on
/// standard error; kJson and kSarif: one document when the run ends.
enum class DiagnosticForm { kConsole, kGnu, kJson, kSarif };

/// Whether the gnu form is coloured: never, always, or when standard error is a
/// terminal and NO_COLOR is not set.
enum class ColourMode { kNever, kAlways, kAuto };

struct Reporting {
  DiagnosticForm form = DiagnosticForm::kConsole;
  bool quiet = false;           // no banner and no summaries on standard output
  bool sourceLines = true;      // gnu form: the source line and caret under each diagnostic
  bool colour = false;          // gnu form: coloured (ColourMode settled)
  bool copyFatal = false;       // a COPY file that cannot be opened stops the run
  std::string diagnosticsFile;  // json and sarif: the file (empty: standard error)
};

/// The program name that starts every message of the gnu form that has no file.
inline constexpr std::string_view kProgramName = "zarnasm";

/// "zarnasm: TEXT" and a line end on standard error.
void WriteProgramLine(Host& host, std::string_view text);

/// A problem of the run itself, not of a statement (a file that cannot be opened,
/// created or written): the text and a line end on the console in the console form,
/// "zarnasm: error: TEXT: REASON" on standard error in the gnu form, where REASON is
/// the host's reason for the failure (see FailureReason), left out when empty. The
/// console form's text is the dialogue's own and takes no reason.
void ReportRunProblem(Host& host, const Reporting& reporting, std::string_view text,
                      std::string_view reason = {});

}  // namespace zarn
