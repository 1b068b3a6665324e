// Pass 1: sizes every statement, gives labels their values, builds the sections.
#pragma once

namespace zarn {

struct Pass1Context;
struct MnemonicEntry;

void PassOne(Pass1Context& as);

/// Per-module reset of options, name, location, sections (program section selected).
void StartModule(Pass1Context& as);

/// Statement after ParseStatementHead, outside a definition: macro call (label
/// first), a directive or SizeInstruction and the label, else a library macro.
/// Shared by source and generated lines.
void AssembleOpenStatementPass1(Pass1Context& as);

void SizeInstruction(Pass1Context& as, const MnemonicEntry& row);

}  // namespace zarn
