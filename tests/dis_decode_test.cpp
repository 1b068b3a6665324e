// The decoder against the assembler: every form of every instruction row, with the
// boundary values of its operands, decodes to a line that the real assembler turns
// back into the same bytes; byte sequences the assembler never writes decode to BYTE.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dis/decoder.h"
#include "dis/disassembler.h"
#include "dis/verify.h"
#include "statements/instruction_forms.h"
#include "tables/mnemonics.h"

namespace zarn::dis {
namespace {

struct Case {
  std::string mnemonic;  // the row the bytes come from
  std::string written;   // the row decoding names: the first row of the same class and base
  std::vector<std::uint8_t> bytes;
  std::uint32_t address = 0;
};

/// The values a field takes for the boundaries of its operand.
std::vector<int> FieldValues(const FormDescription& form, FormField field) {
  for (int i = 0; i < form.operandCount; ++i) {
    const FormOperand& op = form.operands[i];
    if (op.field != field) continue;
    switch (op.shape) {
      case OperandShape::kA:
        return {0};
      case OperandShape::kB:
        return {1};
      case OperandShape::kFileRegister:
        return {2, 0xFF};
      case OperandShape::kAnyRegister:
        return {0, 1, 2, 0xFF};
      default:
        break;
    }
  }
  switch (field) {
    case FormField::kWord:
      return {0x0000, 0xFFFF, 0x1234};
    case FormField::kDisplacement:
      return {0x00, 0x7F, 0x80, 0xFE};
    default:
      return {0x00, 0xFF};
  }
}

/// Every combination of the boundary values of the form's fields.
void Expand(const FormDescription& form, std::size_t field, std::vector<std::uint8_t>& bytes,
            std::vector<std::vector<std::uint8_t>>& out) {
  if (field == form.fields.size() || form.fields[field] == FormField::kNone) {
    out.push_back(bytes);
    return;
  }
  for (int v : FieldValues(form, form.fields[field])) {
    const std::size_t size = bytes.size();
    if (form.fields[field] == FormField::kWord) {
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    bytes.push_back(static_cast<std::uint8_t>(v));
    Expand(form, field + 1, bytes, out);
    bytes.resize(size);
  }
}

std::vector<Case> CasesFromTheRows() {
  std::vector<Case> cases;
  std::map<std::pair<int, int>, std::string> firstOfClassAndBase;
  ForEachInstructionRow([&](std::string_view name, FormatClass format, std::uint16_t base) {
    const auto key = std::make_pair(static_cast<int>(format), static_cast<int>(base));
    const std::string written = firstOfClassAndBase.emplace(key, std::string(name)).first->second;
    ForEachInstructionForm(format, base, [&](const FormDescription& form) {
      std::vector<std::uint8_t> bytes = {form.opcode};
      std::vector<std::vector<std::uint8_t>> all;
      Expand(form, 0, bytes, all);
      for (auto& b : all) cases.push_back({std::string(name), written, std::move(b), 0});
    });
  });
  return cases;
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    text += hex;
  }
  return text;
}

TEST(DisDecode, EveryFormOfEveryRowWithBoundaryOperandsReassemblesToItsBytes) {
  std::vector<Case> cases = CasesFromTheRows();
  ASSERT_GT(cases.size(), 500u);
  // Each case in a run of its own; the jumps also where their targets wrap around
  // 0xFFFF, forwards from the top of memory and backwards from the bottom.
  Image image;
  std::uint32_t at = 0x0100;
  const std::size_t spread = cases.size();
  for (std::size_t i = 0; i < spread; ++i) {
    cases[i].address = at;
    at += 8;
  }
  ASSERT_LT(at, 0xFF00u);
  cases.push_back({"JMP", "JMP", {0xE0, 0x7F}, 0xFFF0});                  // to 0x0071
  cases.push_back({"DJNZ", "DJNZ", {0xDA, 0x05, 0x7F}, 0xFFF8});          // to 0x007A
  cases.push_back({"JNZ", "JNZ", {0xE6, 0x80}, 0x0000});                  // to 0xFF82
  cases.push_back({"BTJOP", "BTJOP", {0xA6, 0xFF, 0x00, 0x80}, 0x0004});  // to 0xFF88
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.bytes.size(); ++i) image.Put(c.address + i, c.bytes[i]);
  }

  const DecodeTable table = BuildDecodeTable();
  const Disassembly d = Disassemble(image, Knowledge(), Settings(), table);
  std::map<std::uint32_t, const Line*> byAddress;
  for (const Line& line : d.lines) {
    if (line.length > 0) byAddress[line.address] = &line;
  }
  for (const Case& c : cases) {
    const Line* line = byAddress[c.address];
    ASSERT_NE(line, nullptr);
    SCOPED_TRACE(c.mnemonic + ": " + Bytes(c.bytes) + "-> " + line->mnemonic + " " +
                 line->operands);
    EXPECT_EQ(Line::Kind::kInstruction, line->kind);
    EXPECT_EQ(c.written, line->mnemonic);
    EXPECT_EQ(static_cast<int>(c.bytes.size()), line->length);
  }

  const std::string source = RenderSource(d.lines);
  const Reassembly back = Reassemble(source);
  ASSERT_TRUE(back.linked) << back.problem;
  EXPECT_TRUE(back.noted.empty()) << "first line with a diagnostic: " << back.noted.front();
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      const std::uint32_t a = c.address + static_cast<std::uint32_t>(i);
      ASSERT_TRUE(back.image.Has(a) && back.image.At(a) == c.bytes[i])
          << c.mnemonic << ": " << Bytes(c.bytes) << "at " << c.address << " as "
          << byAddress[c.address]->operands;
    }
  }
  EXPECT_TRUE(back.image == image);
}

TEST(DisDecode, SequencesTheAssemblerNeverWritesAreBytes) {
  // Each would be written in a shorter or other form, or not at all.
  const std::vector<std::vector<std::uint8_t>> cases = {
      {0x13, 0x01},        // AND R1,A is AND B,A (63)
      {0x12, 0x00},        // MOV R0,A is MOV A,A (D0 00)
      {0x12, 0x01},        // MOV R1,A is MOV B,A (62)
      {0xD0, 0x01},        // MOV A,R1 is MOV A,B (C0)
      {0xD1, 0x00},        // MOV B,R0 is MOV B,A (62)
      {0x42, 0x00, 0x05},  // MOV R0,R5 is MOV A,R5 (D0 05)
      {0x72, 0x07, 0x00},  // MOV %7,R0 is MOV %7,A (22 07)
      {0x43, 0x05, 0x01},  // AND R5,R1 is AND R5,B (33 05)
      {0xD2, 0x00},        // DEC R0 is DEC A (B2)
      {0xD2, 0x01},        // DEC R1 is DEC B (C2)
      {0xDA, 0x01, 0x00},  // DJNZ R1 is DJNZ B (CA)
      {0x02},              // no form has it
      {0xE8 - 0x10},       // D8 alone: PUSH Rn without its register
  };
  const DecodeTable table = BuildDecodeTable();
  for (const auto& bytes : cases) {
    SCOPED_TRACE(Bytes(bytes));
    Image image;
    for (std::size_t i = 0; i < bytes.size(); ++i) image.Put(0x200 + i, bytes[i]);
    Instruction in;
    EXPECT_FALSE(Decode(table, image, 0x200, 0x200 + bytes.size() - 1, in))
        << "decoded as " << in.what->mnemonic;
  }
}

TEST(DisDecode, AnInstructionPastTheEndOfItsRunIsData) {
  const DecodeTable table = BuildDecodeTable();
  Image image;
  image.Put(0xFFFE, 0x8E);  // CALL @..., of which only two bytes lie below 0x10000
  image.Put(0xFFFF, 0x12);
  image.Put(0x3000, 0x72);  // MOV %n,Rd cut short by a gap
  image.Put(0x3001, 0x05);  // then EINT
  Instruction in;
  EXPECT_FALSE(Decode(table, image, 0xFFFE, 0xFFFF, in));
  EXPECT_FALSE(Decode(table, image, 0x3000, 0xFFFF, in));
  const Disassembly d = Disassemble(image, Knowledge(), Settings(), table);
  const std::string source = RenderSource(d.lines);
  EXPECT_NE(source.find("BYTE   >72\n       EINT\n"), std::string::npos) << source;
  EXPECT_NE(source.find("BYTE   >8E,>12\n"), std::string::npos) << source;
  const Reassembly back = Reassemble(source);
  ASSERT_TRUE(back.linked) << back.problem;
  EXPECT_TRUE(back.image == image) << source;
}

}  // namespace
}  // namespace zarn::dis
