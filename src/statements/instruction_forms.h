// Instruction forms: one routine reads the operand field of an instruction and picks
// its form from the form tables; the form gives both the bytes pass 1 reserves and
// the bytes pass 2 emits, so the two cannot disagree.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "services/names.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/location.h"
#include "source/scanner.h"

namespace zarn {

/// The status register, the operand of PUSH ST and POP ST.
inline constexpr Name6 kStatusRegister = {'S', 'T', ' ', ' ', ' ', ' '};

struct MnemonicEntry;
enum class FormatClass : std::uint8_t;

/// One instruction as its operand field gives it.
struct InstructionBytes {
  std::uint8_t bytes[4] = {};   // Bytes[0] is the opcode
  int byteCount = 1;            // Bytes[0, byteCount) make the instruction
  bool hasAddressWord = false;  // Bytes[1] and Bytes[2] come from addressWord
  ExprResult addressWord;
  bool hasExternalImmediate = false;  // Bytes[1] is an external 8-bit immediate
  ExprResult externalImmediate;
  // MOVD @x: pass 1 counts the @ operand as a 16-bit value (4 bytes), pass 2 reads
  // it as a register and emits 3; the one byte in between is counted, not emitted.
  int uncodedBytes = 0;
  // The register operands whose values choose the length, folded into one number
  // (debug builds only): a register whose value pass 1 did not have yet (a symbol
  // defined further down) or had otherwise (a symbol an EQU further down gives
  // another value) may choose another form in pass 2, and the size check compares
  // the two passes' numbers.
  std::uint32_t registerValues = 0;

  /// The bytes pass 1 reserves for the statement.
  int ReservedBytes() const { return byteCount + uncodedBytes; }
};

/// How much of the operand field a reading evaluates.
enum class OperandReading : std::uint8_t {
  kEncode,    // every operand: the bytes, the diagnostics (pass 2)
  kSizeOnly,  // only the registers that choose a form; immediates are stepped over,
              // jump targets, addresses and the other operands only counted (pass 1)
};

/// What reading an operand field touches: the scanner with its diagnostics, the
/// location a jump is relative to and the run's evaluator. Built from any run that
/// holds these parts.
struct OperandParts {
  template <class Run>
  OperandParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : scan(run.scan), diag(run.diag), loc(run.loc), expression(run.expression) {}

  Scanner& scan;
  Diagnostics& diag;
  const LocationState& loc;
  const ExpressionParts& expression;
};

/// Scanner on the mnemonic token. Steps over the blank after it, reads the operand
/// field by the row's format class into `in` and leaves the scanner on the token
/// after it; records the faults it finds (only pass 2 records). With kSizeOnly only
/// byteCount and uncodedBytes are meaningful, and the scanner may stop earlier.
void ReadInstruction(const OperandParts& as, const MnemonicEntry& row, InstructionBytes& in,
                     OperandReading reading);

// ---- The forms as data, for tools that read machine code back -------------------

/// What a byte after a form's opcode holds, and where an operand takes its value.
enum class FormField : std::uint8_t {
  kNone,          // no byte: an operand that the opcode alone gives (A, B, ST)
  kSource,        // the source register or port number
  kDestination,   // the destination register or port number
  kImmediate,     // the 8-bit immediate
  kWord,          // the 16-bit address or value, high byte first (two bytes)
  kDisplacement,  // the jump displacement, relative to the end of the instruction
  kOpcode,        // TRAP: the number lies in the opcode byte
};

/// How an operand of a form is written.
enum class OperandShape : std::uint8_t {
  kA,               // the accumulator A (register 0)
  kB,               // the accumulator B (register 1)
  kFileRegister,    // Rn with n from 2 to 255 (0 and 1 choose the forms of A and B)
  kAnyRegister,     // any register 0 to 255: A, B and Rn all take this form
  kStatus,          // ST
  kPort,            // Pn
  kImmediate,       // %n, 8 bits
  kAddress,         // @w
  kIndexedAddress,  // @w(B)
  kValue,           // %w, 16 bits
  kIndexedValue,    // %w(B)
  kIndirect,        // *Rn, any register 0 to 255
  kJumpTarget,      // the address the displacement reaches
  kTrapNumber,      // n of TRAP n
};

struct FormOperand {
  OperandShape shape = OperandShape::kA;
  FormField field = FormField::kNone;
};

/// One form an instruction row can take: its opcode byte, the bytes after it and
/// how each operand is written.
struct FormDescription {
  std::uint8_t opcode = 0;
  std::array<FormField, 4> fields{};  // in byte order, kNone after the last
  std::array<FormOperand, 3> operands{};
  int operandCount = 0;
  int trapNumber = 0;  // TRAP: the number the opcode byte stands for

  /// Bytes of the instruction, the opcode included.
  int Length() const {
    int n = 1;
    for (FormField f : fields) n += f == FormField::kWord ? 2 : f == FormField::kNone ? 0 : 1;
    return n;
  }
};

/// Calls `visit` with every form of an instruction row of class `format` and base
/// opcode `base`, built from the same form tables ReadInstruction chooses from.
void ForEachInstructionForm(FormatClass format, std::uint16_t base,
                            const std::function<void(const FormDescription&)>& visit);

}  // namespace zarn
