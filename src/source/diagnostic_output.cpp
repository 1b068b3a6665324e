/*
 * Turns a diagnostic code and its mark into a full record and sends it out in the form the run
 * asked for. StatementRecord gathers message, place, source line, macro expansion notes and a
 * hint; EmitDiagnostic then writes the record at once in the gnu form or collects it in the log
 * for JSON and SARIF. WriteDiagnosticDocument renders the collected records, so it has to come
 * after the last EmitDiagnostic or EmitRunProblem call. The log also carries the budget of hint
 * searches that is shared by the statements of a run.
 */
#include "source/diagnostic_output.h"

#include <algorithm>
#include <utility>

#include "source/diagnostic_hints.h"
#include "source/diagnostic_render.h"
#include "source/diagnostics.h"
#include "source/observer.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"

namespace zarn {

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

/// True when `text` reads as a name of the source: a letter, then letters, digits
/// and '$', at most 6 characters.
bool IsSourceName(std::string_view text) {
  if (text.empty() || text.size() > 6 || !(text[0] >= 'A' && text[0] <= 'Z')) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$';
  });
}

/// The names of the symbols the module has defined so far (registers left out).
std::vector<std::string> DefinedSymbolNames(const SymbolTable& table) {
  // The chains hang from table.heads; sorting makes the list independent of how the names are
  // spread over them.
  std::vector<std::string> names;
  for (const SymbolEntry* head : table.heads) {
    for (const SymbolEntry* e = head; e != nullptr; e = e->link) {
      if (e->kind == SymbolKind::kDefined || e->kind == SymbolKind::kExternal) {
        names.emplace_back(WithoutTrailingBlanks(View(e->name)));
      }
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// The hints of a statement's diagnostic: an unknown mnemonic against the mnemonics,
/// directives and macros, an undefined symbol against the defined ones, and any
/// lower-case name whose upper case is a name.
void AddStatementHints(const DiagnosticOutput& out, DiagnosticRecord& record) {
  // Empty when the subject has no lower-case letter; the tests below use that as the sign that
  // case is not the problem.
  const std::string upper = UpperCased(record.subject);
  std::vector<std::string> candidates;
  if (record.code == DiagnosticCode::kInvalidOpcode) {
    // Without a name source the candidates stay empty and no mnemonic is suggested.
    if (out.names != nullptr) out.names->AppendNames(candidates);
  } else if (record.code == DiagnosticCode::kUndefinedSymbol) {
    candidates = DefinedSymbolNames(out.view.symbols);
  } else if (upper.empty() || !IsSourceName(upper)) {
    return;
  }
  // The search uses the upper-case form, so that case does not count as distance: "mvo" is 3 away
  // from "MOV", but "MVO" is 1 away, which a word of 3 characters allows.
  const std::string& word = upper.empty() ? record.subject : upper;
  const bool known = std::find(candidates.begin(), candidates.end(), word) != candidates.end();
  // For an unknown mnemonic or symbol the upper-case form must be among the candidates. For other
  // codes it is enough that it has the shape of a name.
  const bool upperValid =
      !upper.empty() &&
      (known || (record.code != DiagnosticCode::kInvalidOpcode &&
                 record.code != DiagnosticCode::kUndefinedSymbol && IsSourceName(upper)));
  if (upperValid) {
    AddHints(record, true, candidates);
  } else {
    // AddHints searches with the record's subject. The probe carries the upper-case word there, so
    // the real record keeps the spelling of the source.
    DiagnosticRecord probe;
    probe.subject = word;
    probe.place = record.place;
    AddHints(probe, false, candidates);
    if (!probe.notes.empty()) record.notes.insert(record.notes.begin(), probe.notes.front());
  }
}

}  // namespace

DiagnosticRecord StatementRecord(const DiagnosticOutput& out, DiagnosticCode code,
                                 const DiagnosticMark& mark) {
  const SourceStack& src = out.view.sources;
  DiagnosticRecord record;
  record.severity = SeverityOf(code);
  record.hasCode = true;
  record.code = code;
  record.message = WithoutTrailingBlanks(MessageText(code));
  record.subject = mark.subject;
  // A generated statement stands on the body line that produced it.
  if (src.expansions.empty()) {
    record.place.file = src.slotName[src.statementSlot];
    record.place.line = src.slotLine[src.statementSlot];
  } else {
    const BodyLineOrigin& body = src.expansions.back().body;
    record.place.file = PlaceFileName(src, kNoSlot, body.file);
    record.place.line = body.line;
  }
  record.place.column = mark.column;
  record.place.endColumn = mark.endColumn;
  // Column 1 is lineBuffer[1], hence the + 1.
  record.sourceLine.assign(out.view.scan.lineBuffer + 1,
                           static_cast<std::size_t>(LineTextLength(out.view.scan)));
  // From the innermost expansion outwards: when macro A calls macro B and a line of B fails, the
  // note for B comes before the note for A.
  for (auto level = src.expansions.rbegin(); level != src.expansions.rend(); ++level) {
    const std::string_view name = WithoutTrailingBlanks(View(level->name));
    DiagnosticNote note;
    note.message = "in expansion of macro " + std::string(name);
    note.place.file = PlaceFileName(src, level->callSlot, level->callOrigin.file);
    note.place.line = level->callOrigin.line;
    note.place.column = level->callColumn;
    // One past the name: a 4-character macro name called at column 10 ends at 14.
    note.place.endColumn = level->callColumn + static_cast<int>(name.size());
    record.notes.push_back(std::move(note));
  }
  // Only the searches through the known names count against the run's budget.
  const bool searches =
      code == DiagnosticCode::kInvalidOpcode || code == DiagnosticCode::kUndefinedSymbol;
  if (!record.subject.empty() && (!searches || out.log.hintsLeft > 0)) {
    // The budget is charged before the search, whether or not a hint is found.
    if (searches) --out.log.hintsLeft;
    // This comes after the place and the expansion notes are set: the hint copies the record's
    // place and is inserted in front of those notes.
    AddStatementHints(out, record);
  }
  return record;
}

void EmitDiagnostic(Host& host, const Reporting& report, DiagnosticLog& log,
                    DiagnosticRecord record) {
  switch (report.form) {
    case DiagnosticForm::kConsole:
      return;
    case DiagnosticForm::kGnu:
      host.ErrorWrite(RenderGnu(record, GnuStyle{report.sourceLines, report.colour}, kProgramName));
      return;
    case DiagnosticForm::kJson:
    case DiagnosticForm::kSarif:
      // Nothing is written yet; the document needs the records together.
      log.records.push_back(std::move(record));
      return;
  }
}

// Reports a problem of the run rather than of a statement, so the record gets no code and no
// place.
void EmitRunProblem(Host& host, const Reporting& report, DiagnosticLog& log, Severity severity,
                    std::string text, std::string reason) {
  // Handled here because EmitDiagnostic writes nothing in the console form.
  if (report.form == DiagnosticForm::kConsole) {
    host.ConsoleWrite(text + (reason.empty() ? "" : ": " + reason) + "\n");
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
  // The other forms have no document, which counts as success.
  if (report.form != DiagnosticForm::kJson && report.form != DiagnosticForm::kSarif) return true;
  // An empty log is rendered too, so a reader gets a valid document even when nothing was
  // reported.
  const std::string text = report.form == DiagnosticForm::kJson
                               ? RenderJson(log.records)
                               : RenderSarif(log.records, kProgramName, version);
  if (report.diagnosticsFile.empty()) {
    host.ErrorWrite(text);
    return true;
  }
  std::unique_ptr<OutputFile> file = host.Create(report.diagnosticsFile, NulName::kOrdinary);
  if (file) {
    file->Write(text);
    // The file counts as written only when Close succeeds as well. A failed Create or Close falls
    // through to the error line and false.
    if (file->Close()) return true;
  }
  WriteProgramLine(host, "error: Unable to write " + report.diagnosticsFile);
  return false;
}

}  // namespace zarn
