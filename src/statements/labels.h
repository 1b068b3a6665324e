// The label of a statement: pass 1 gives it the location, pass 2 checks that it
// still has it.
#pragma once

#include "source/diagnostics.h"
#include "source/location.h"
#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {

/// The section a relocatable symbol is relative to: its own, else the program section.
inline SectionRecord* SectionOf(const LocationState& loc, const SymbolEntry& entry) {
  return entry.section ? entry.section : ProgramSection(loc);
}

/// What a label touches: the scanner's pending label, the symbols and what a lookup
/// records, the location, the statement's diagnostics. Built from any run that holds
/// these parts.
struct LabelParts {
  template <class Run>
  LabelParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : scan(run.scan),
        diag(run.diag),
        symbols(run.symbols),
        loc(run.loc),
        recording(RecordingOf(run)) {}

  Scanner& scan;
  Diagnostics& diag;
  SymbolTable& symbols;
  const LocationState& loc;
  LookupRecording recording;
};

/// Pass 1: the pending label (if any) takes the location counter and the current
/// section, unless the name is defined already (pass 2 reports that).
void DefineLabel(const LabelParts& as);

/// Pass 2: the pending label was defined by pass 1 at this very location and section
/// and by no other statement; marks it defined in this pass.
void CheckLabelPass2(const LabelParts& as);

}  // namespace zarn
