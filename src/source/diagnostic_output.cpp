#include "source/diagnostic_output.h"

#include <utility>

#include "source/diagnostic_render.h"
#include "source/source_context.h"

namespace zarn {

namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

DiagnosticRecord StatementRecord(const SourceContext& as, DiagnosticCode code,
                                 const DiagnosticMark& mark) {
  const SourceStack& src = as.sources;
  DiagnosticRecord record;
  record.severity = SeverityOf(code);
  record.hasCode = true;
  record.code = code;
  record.message = WithoutTrailingBlanks(MessageText(code));
  record.subject = mark.subject;
  // A generated statement stands on the body line that produced it.
  if (src.expansions.empty()) {
    record.place.file = src.SlotName[src.StatementSlot];
    record.place.line = src.SlotLine[src.StatementSlot];
  } else {
    const BodyLineOrigin& body = src.expansions.back().body;
    record.place.file = PlaceFileName(src, 0, body.file);
    record.place.line = body.line;
  }
  record.place.column = mark.column;
  record.place.endColumn = mark.endColumn;
  record.sourceLine.assign(as.scan.LineBuffer + 1,
                           static_cast<std::size_t>(LineTextLength(as.scan)));
  for (auto level = src.expansions.rbegin(); level != src.expansions.rend(); ++level) {
    const std::string_view name = WithoutTrailingBlanks(View(level->name));
    DiagnosticNote note;
    note.message = "in expansion of macro " + std::string(name);
    note.place.file = PlaceFileName(src, level->callSlot, level->callOrigin.file);
    note.place.line = level->callOrigin.line;
    note.place.column = level->callColumn;
    note.place.endColumn = level->callColumn + static_cast<int>(name.size());
    record.notes.push_back(std::move(note));
  }
  return record;
}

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
