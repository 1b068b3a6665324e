// Pass 1: sizes every statement, gives labels their values, builds the sections.
#pragma once

#include "pass1/pass1_run.h"

namespace zarn {

struct MnemonicEntry;

void PassOne(const Pass1Run& as);

/// Per-module reset of options, name, location, sections (program section selected).
void StartModule(const Pass1Run& as);

/// Statement after ParseStatementHead, outside a definition: macro call (label
/// first), a directive or SizeInstruction and the label, else a library macro.
/// Shared by source and generated lines.
void AssembleOpenStatementPass1(const Pass1Run& as);

void SizeInstruction(const Pass1Run& as, const MnemonicEntry& row);

}  // namespace zarn
