// Sections: making a section current in either pass.
#pragma once

#include "services/names.h"
#include "source/location.h"

namespace zarn {

struct SectionContext;

/// Makes the section of that kind (and name, for commons) current, creating it
/// when absent. In pass 2 every selection writes out a held byte and sets
/// LoadAddressDue.
void SelectSection(SectionContext& as, const Name6& name, SectionKind kind);

/// Writes out a held code byte before the location jumps (pass 2 only).
void FlushHeldByte(SectionContext& as);

}  // namespace zarn
