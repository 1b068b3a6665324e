/*
 * Reads instructions back from image bytes by trying the forms the assembler's own tables can
 * build for an opcode byte. BuildDecodeTable files each form under its opcode together with its
 * flow. Decode then takes the first candidate whose bytes are all present and whose operands would
 * make the assembler pick that form again. A decoded Instruction points into the table, so the
 * table must outlive it and stay unchanged.
 */
#include "dis/decoder.h"

#include <string>

namespace zarn::dis {

namespace {

/// Transfers of control by mnemonic; every other instruction goes on, except that a
/// conditional jump also may branch.
struct Transfer {
  std::string_view mnemonic;
  Flow flow;
};
constexpr Transfer kTransfers[] = {
    {"JMP", Flow::kJump},  {"BR", Flow::kJump},   {"CALL", Flow::kCall},
    {"RETS", Flow::kStop}, {"RETI", Flow::kStop},
};

Flow FlowOf(std::string_view mnemonic, const FormDescription& form) {
  bool jumps = false;
  for (int i = 0; i < form.operandCount; ++i) {
    if (form.operands[i].shape == OperandShape::kJumpTarget) jumps = true;
  }
  // A listed mnemonic keeps its flow even when it has a jump-target operand; the operand shapes
  // decide only for the rest.
  for (const Transfer& t : kTransfers) {
    if (t.mnemonic == mnemonic) return t.flow;
  }
  return jumps ? Flow::kBranch : Flow::kNext;
}

/// The value of `field` once the bytes are read, or -1 for an operand without one.
int FieldValue(const Instruction& in, FormField field) {
  switch (field) {
    case FormField::kSource:
      return in.source;
    case FormField::kDestination:
      return in.destination;
    case FormField::kImmediate:
      return in.immediate;
    case FormField::kWord:
      return in.word;
    default:
      return -1;
  }
}

/// Would the assembler, reading the operand as it is written, choose this form?
bool ChoosesThisForm(const Instruction& in, const FormOperand& operand) {
  const int value = FieldValue(in, operand.field);
  switch (operand.shape) {
    case OperandShape::kA:
      // -1 means the form reads no byte for this operand, so nothing can contradict A. A byte that
      // is read must be 0.
      return value < 0 || value == 0;
    case OperandShape::kB:
      return value < 0 || value == 1;
    case OperandShape::kFileRegister:
      // Registers 0 and 1 are written A and B, which would not ask for a file register again, so
      // only 2 and up fit.
      return value >= 2;
    default:
      return true;
  }
}

}  // namespace

DecodeTable BuildDecodeTable() {
  DecodeTable table;
  ForEachInstructionRow([&](std::string_view name, FormatClass format, std::uint16_t base) {
    ForEachInstructionForm(format, base, [&](const FormDescription& form) {
      table.byOpcode[form.opcode].push_back({name, format, form, FlowOf(name, form)});
    });
  });
  return table;
}

bool Decode(const DecodeTable& table, const Image& image, std::uint32_t address, std::uint32_t last,
            Instruction& out) {
  if (!image.Has(address)) return false;
  for (const Candidate& c : table.byOpcode[image.At(address)]) {
    const int length = c.form.Length();
    // The sum is taken in 32 bits: two bytes at >FFFF end at >10000 and are refused instead of
    // wrapping to 0.
    if (address + static_cast<std::uint32_t>(length) - 1 > last) continue;
    bool whole = true;
    for (int i = 1; i < length; ++i) whole = whole && image.Has(address + i);
    if (!whole) continue;
    Instruction in;
    in.what = &c;
    in.address = static_cast<std::uint16_t>(address);
    in.length = length;
    // Operand bytes follow the opcode in the order of the form's fields, which need not be the
    // order the operands are written in.
    std::uint32_t at = address + 1;
    int displacement = 0;
    for (FormField field : c.form.fields) {
      switch (field) {
        case FormField::kSource:
          in.source = image.At(at++);
          break;
        case FormField::kDestination:
          in.destination = image.At(at++);
          break;
        case FormField::kImmediate:
          in.immediate = image.At(at++);
          break;
        case FormField::kWord:
          // The high byte comes first: 12 34 gives >1234.
          in.word = static_cast<std::uint16_t>(image.At(at) << 8 | image.At(at + 1));
          at += 2;
          break;
        case FormField::kDisplacement:
          displacement = static_cast<std::int8_t>(image.At(at++));
          in.hasTarget = true;
          break;
        default:
          break;
      }
    }
    if (in.hasTarget) {
      // The displacement is signed and counts from the byte after the instruction: at >0100 with
      // length 2, >FE is -2 and reaches >0100 again. The cast wraps at 64K.
      in.target = static_cast<std::uint16_t>(address + length + displacement);
    }
    bool chosen = true;
    for (int i = 0; i < c.form.operandCount; ++i) {
      chosen = chosen && ChoosesThisForm(in, c.form.operands[i]);
    }
    if (!chosen) continue;
    // BR @w and CALL @w go to their address.
    if (!in.hasTarget && c.flow != Flow::kNext && c.form.operandCount == 1 &&
        c.form.operands[0].shape == OperandShape::kAddress) {
      in.target = in.word;
      in.hasTarget = true;
    }
    out = in;
    return true;
  }
  return false;
}

}  // namespace zarn::dis
