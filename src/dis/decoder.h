// Machine code back to instructions, decoded from the assembler's own mnemonic rows
// and operand forms: a byte sequence decodes to a form only when the operands read
// from it, written as the form writes them, choose that same form again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dis/image.h"
#include "statements/instruction_forms.h"
#include "tables/mnemonics.h"

namespace zarn::dis {

/// What an instruction does to the flow of control, for tracing.
enum class Flow : std::uint8_t {
  kNext,    // goes on with the next instruction
  kBranch,  // may go to its target, else goes on
  kJump,    // goes to its target only
  kCall,    // calls its target, then goes on
  kStop,    // goes on nowhere that can be told (return, indirect jump)
};

/// One form of one instruction row.
struct Candidate {
  std::string_view mnemonic;
  FormatClass format = FormatClass::kNone;
  FormDescription form;
  Flow flow = Flow::kNext;
};

/// The candidates of every opcode byte, in the order of the rows and their forms:
/// of synonyms, the row built first is the one written.
struct DecodeTable {
  std::array<std::vector<Candidate>, 256> byOpcode;
};

DecodeTable BuildDecodeTable();

/// One decoded instruction.
struct Instruction {
  const Candidate* what = nullptr;
  std::uint16_t address = 0;
  int length = 0;
  int source = 0;
  int destination = 0;
  int immediate = 0;
  std::uint16_t word = 0;
  std::uint16_t target = 0;  // the address a displacement reaches
  bool hasTarget = false;    // a displacement, or the direct address of BR and CALL
};

/// Decodes the instruction at `address` whose bytes all lie in the image and at or
/// below `last`; false when no form fits (the byte is then data).
bool Decode(const DecodeTable& table, const Image& image, std::uint32_t address, std::uint32_t last,
            Instruction& out);

}  // namespace zarn::dis
