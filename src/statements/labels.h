// The label of a statement: pass 1 gives it the location, pass 2 checks that it
// still has it.
#pragma once

#include "source/location.h"
#include "source/source_context.h"
#include "source/symbols.h"

namespace zarn {

/// The section a relocatable symbol is relative to: its own, else the program section.
inline SectionRecord* SectionOf(const LocationState& loc, const SymbolEntry& entry) {
  return entry.Section ? entry.Section : ProgramSection(loc);
}

/// Pass 1: the pending label (if any) takes the location counter and the current
/// section, unless the name is defined already (pass 2 reports that).
void DefineLabel(SourceContext& as);

/// Pass 2: the pending label was defined by pass 1 at this very location and section
/// and by no other statement; marks it defined in this pass.
void CheckLabelPass2(SourceContext& as);

}  // namespace zarn
