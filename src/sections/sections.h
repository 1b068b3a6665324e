// Sections: making a section current in either pass.
#pragma once

#include "sections/object_writer.h"
#include "services/names.h"
#include "source/diagnostics.h"
#include "source/location.h"

namespace zarn {

/// What a section selection touches: the sections and location, the statement's
/// diagnostics, the object writer's flags and held byte, and the pass. Built from any
/// run that holds these parts.
struct SectionParts {
  template <class Run>
  SectionParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : loc(run.loc), diag(run.diag), object(run.object), pass(run.pass) {}

  LocationState& loc;
  Diagnostics& diag;
  ObjectWriter& object;
  const int& pass;  // 1 or 2 while a pass runs
};

/// Makes the section of that kind (and name, for commons) current, creating it
/// when absent. In pass 2 every selection writes out a held byte and sets
/// loadAddressDue.
void SelectSection(const SectionParts& as, const Name6& name, SectionKind kind);

/// Writes out a held code byte before the location jumps (pass 2 only).
void FlushHeldByte(ObjectWriter& object, int pass);

}  // namespace zarn
