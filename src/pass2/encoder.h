// Instruction encoding: writes out the bytes of an instruction statement.
#pragma once

#include "pass2/pass2_run.h"

namespace zarn {

struct MnemonicEntry;

/// Scanner on the mnemonic token. Checks the label, writes and lists the bytes,
/// advances locationCounter, clears listThisLine.
void EncodeInstruction(const Pass2Run& as, const MnemonicEntry& row);

}  // namespace zarn
