// Instruction encoding: the format encoders of the 14 format classes.
#pragma once

namespace zarn {

struct Pass2Context;
struct MnemonicEntry;

/// Scanner on the mnemonic token. Checks the label, writes and lists the bytes,
/// advances LocationCounter, clears ListThisLine.
void EncodeInstruction(Pass2Context& as, const MnemonicEntry& row);

/// Evaluates a register operand; kInvalidExpression (not absolute) or
/// kInvalidRegister (out of range) give `low`.
int ParseRegisterOperand(Pass2Context& as, int low, int high);

}  // namespace zarn
