// Instruction forms: one routine reads the operand field of an instruction and picks
// its form from the form tables; the form gives both the bytes pass 1 reserves and
// the bytes pass 2 emits, so the two cannot disagree.
#pragma once

#include <cstdint>

#include "services/names.h"
#include "source/expression.h"

namespace zarn {

/// The status register, the operand of PUSH ST and POP ST.
inline constexpr Name6 kStatusRegister = {'S', 'T', ' ', ' ', ' ', ' '};

struct SourceContext;
struct MnemonicEntry;

/// One instruction as its operand field gives it.
struct InstructionBytes {
  std::uint8_t Bytes[5] = {};  // [1..4]; byte 1 is the opcode
  int ByteCount = 1;
  bool HasAddressWord = false;  // bytes 2 and 3 come from AddressWord
  ExprResult AddressWord;
  bool HasExternalImmediate = false;  // byte 2 is an external 8-bit immediate
  ExprResult ExternalImmediate;
  // MOVD @x: pass 1 counts the @ operand as a 16-bit value (4 bytes), pass 2 reads
  // it as a register and emits 3; the one byte in between is counted, not emitted.
  int UncodedBytes = 0;
  // The register operands whose values choose the length, folded into one number
  // (debug builds only): a register whose value pass 1 did not have yet (a symbol
  // defined further down) or had otherwise (a symbol an EQU further down gives
  // another value) may choose another form in pass 2, and the size check compares
  // the two passes' numbers.
  std::uint32_t RegisterValues = 0;

  /// The bytes pass 1 reserves for the statement.
  int ReservedBytes() const { return ByteCount + UncodedBytes; }
};

/// How much of the operand field a reading evaluates.
enum class OperandReading : std::uint8_t {
  kEncode,    // every operand: the bytes, the diagnostics (pass 2)
  kSizeOnly,  // only the registers that choose a form; immediates are stepped over,
              // jump targets, addresses and the other operands only counted (pass 1)
};

/// Scanner on the mnemonic token. Steps over the blank after it, reads the operand
/// field by the row's format class into `in` and leaves the scanner on the token
/// after it; records the faults it finds (only pass 2 records). With kSizeOnly only
/// ByteCount and UncodedBytes are meaningful, and the scanner may stop earlier.
void ReadInstruction(SourceContext& as, const MnemonicEntry& row, InstructionBytes& in,
                     OperandReading reading);

}  // namespace zarn
