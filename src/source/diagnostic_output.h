// Where the diagnostic records of a run go besides the listing: each straight to
// standard error in the gnu form, or kept for the one json or sarif document that
// the run ends with.
#pragma once

#include <vector>

#include "host/host.h"
#include "services/reporting.h"
#include "source/diagnostic_record.h"

namespace zarn {

struct DiagnosticMark;
struct RunView;
class MnemonicNames;

/// Thrown after a fatal diagnostic has been emitted: the run stops with status 1
/// and leaves no object.
struct FatalDiagnostic {};

/// Unknown mnemonics and undefined symbols of a run that are looked up for a hint: a
/// search compares the subject with every known name, so a run with a flood of
/// errors searches for the first ones only.
inline constexpr int kHintedDiagnostics = 20;

struct DiagnosticLog {
  std::vector<DiagnosticRecord> records;  // json and sarif: every record of the run
  int hintsLeft = kHintedDiagnostics;
};

/// Where a statement's diagnostic records go besides the listing, and what they
/// read of the statement (its place, its line, the names a hint may suggest).
struct DiagnosticOutput {
  template <class Run>
  DiagnosticOutput(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : host(run.host),
        report(run.report),
        log(run.log),
        view(run.view),
        names(run.mnemonicNames) {}

  Host& host;
  const Reporting& report;
  DiagnosticLog& log;
  const RunView& view;
  const MnemonicNames* const& names;  // null: no hint suggests a mnemonic
};

/// A diagnostic `code` of the statement in hand, marked at `mark`: at the statement's
/// own file and line (a generated statement at the body line that produced it), with
/// one note per macro call, innermost first, each at its call.
DiagnosticRecord StatementRecord(const DiagnosticOutput& out, DiagnosticCode code,
                                 const DiagnosticMark& mark);

/// Hands `record` to the form of `report` (the console form lists nothing here).
void EmitDiagnostic(Host& host, const Reporting& report, DiagnosticLog& log,
                    DiagnosticRecord record);

/// A problem of the run itself as a record: "zarnasm: error: TEXT" in the gnu form,
/// a record without a place in the json and sarif forms, the text on the console in
/// the console form.
void EmitRunProblem(Host& host, const Reporting& report, DiagnosticLog& log, Severity severity,
                    std::string text, std::string reason = {});

/// The json or sarif document of the log, to standard error or the diagnostics file;
/// false (and reported) when the file cannot be written.
bool WriteDiagnosticDocument(Host& host, const Reporting& report, const DiagnosticLog& log,
                             std::string_view version);

}  // namespace zarn
