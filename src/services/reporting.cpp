/*
 * Formats messages about the run and sends them to the console or to error output.
 */
#include "services/reporting.h"

#include <string>

namespace zarn {

void WriteProgramLine(Host& host, std::string_view text) {
  // Assembled first so that the host receives the whole line in one write.
  std::string line(kProgramName);
  line += ": ";
  line += text;
  line += '\n';
  host.ErrorWrite(line);
}

void ReportRunProblem(Host& host, const Reporting& reporting, std::string_view text,
                      std::string_view reason) {
  if (reporting.form == DiagnosticForm::kConsole) {
    host.ConsoleWrite(std::string(text) + "\n");
  } else {
    WriteProgramLine(host, "error: " + WithReason(text, reason));
  }
}

}  // namespace zarn
