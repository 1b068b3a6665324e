#include "driver/assembly.h"

#include <memory>

namespace zarn {

namespace {

bool CreateOutput(Assembly& as, std::unique_ptr<OutputFile>& file, const std::string& name) {
  // No file: the output is produced and swallowed, as the null device would.
  std::string reason;
  file = name.empty() ? MakeNullOutput() : as.host.Create(name, as.names.nul, &reason);
  if (file != nullptr) return true;
  ReportRunError(as, "Unable to create " + name, reason);
  as.outputFailed = true;
  return false;
}

}  // namespace

Assembly::Assembly(Host& h) : host(h) {
  diag.scanner = &scan;
  eval.references = &answers;
  // The records read the module name where the module keeps it, whatever it is set
  // to later; so the run is never copied.
  object.records.SetModuleName(View(module.moduleName));
}

void ReportRunError(Assembly& as, const std::string& text, const std::string& reason) {
  if (as.report.form == DiagnosticForm::kJson || as.report.form == DiagnosticForm::kSarif) {
    EmitRunProblem(as.host, as.report, as.log, Severity::kError, text, reason);
  } else {
    ReportRunProblem(as.host, as.report, text, reason);
  }
}

bool StartAssembly(Assembly& as) {
  if (!CreateOutput(as, as.object.file, as.names.object)) return false;
  as.temp.data.clear();
  as.temp.readPos = 0;
  if (!CreateOutput(as, as.listing.file, as.names.listing)) return false;

  RebuildMnemonicTable(as.mnemonics);
  as.mnemonics.noSuch = std::make_unique<MnemonicEntry>();
  InitSymbolTable(as.symbols);
  return true;
}

}  // namespace zarn
