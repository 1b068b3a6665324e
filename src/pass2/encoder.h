// Instruction encoding: writes out the bytes of an instruction statement.
#pragma once

namespace zarn {

struct Pass2Context;
struct MnemonicEntry;

/// Scanner on the mnemonic token. Checks the label, writes and lists the bytes,
/// advances LocationCounter, clears ListThisLine.
void EncodeInstruction(Pass2Context& as, const MnemonicEntry& row);

}  // namespace zarn
