#include "source/diagnostic_output.h"

#include <utility>

#include "source/diagnostic_render.h"

namespace zarn {

void EmitDiagnostic(Host& host, const Reporting& report, DiagnosticLog& log,
                    DiagnosticRecord record) {
  switch (report.form) {
    case DiagnosticForm::kConsole:
      return;
    case DiagnosticForm::kGnu:
      host.errorWrite(RenderGnu(record, GnuStyle{report.sourceLines, report.colour}, kProgramName));
      return;
    case DiagnosticForm::kJson:
    case DiagnosticForm::kSarif:
      log.records.push_back(std::move(record));
      return;
  }
}

void EmitRunProblem(Host& host, const Reporting& report, DiagnosticLog& log, Severity severity,
                    std::string text, std::string reason) {
  if (report.form == DiagnosticForm::kConsole) {
    host.consoleWrite(text + (reason.empty() ? "" : ": " + reason) + "\n");
    return;
  }
  DiagnosticRecord record;
  record.severity = severity;
  record.message = std::move(text);
  record.reason = std::move(reason);
  EmitDiagnostic(host, report, log, std::move(record));
}

bool WriteDiagnosticDocument(Host& host, const Reporting& report, const DiagnosticLog& log,
                             std::string_view version) {
  if (report.form != DiagnosticForm::kJson && report.form != DiagnosticForm::kSarif) return true;
  const std::string text = report.form == DiagnosticForm::kJson
                               ? RenderJson(log.records)
                               : RenderSarif(log.records, kProgramName, version);
  if (report.diagnosticsFile.empty()) {
    host.errorWrite(text);
    return true;
  }
  std::unique_ptr<OutputFile> file = host.create(report.diagnosticsFile, NulName::kOrdinary);
  if (file) {
    file->write(text);
    if (file->close()) return true;
  }
  WriteProgramLine(host, "error: Unable to write " + report.diagnosticsFile);
  return false;
}

}  // namespace zarn
