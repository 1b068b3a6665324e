// The mnemonic table: the built-in directive and instruction rows on the shared name
// hash, and the preparation of an assembly.
#include "tables/mnemonics.h"

#include <array>
#include <string_view>

namespace zarn {

namespace {

struct DirectiveRow {
  std::string_view name;
  DirectiveCode code;
};

struct InstructionRow {
  std::string_view name;
  std::uint8_t format;
  std::uint16_t opcode;
};

// Building order; each row goes to the head of its chain, so a later row of the same
// chain is met first.
constexpr std::array<DirectiveRow, 29> kDirectives = {{
    {"AORG", kAORG}, {"RORG", kRORG}, {"DORG", kDORG},     {"BSS", kBSS},   {"BES", kBES},
    {"DSEG", kDSEG}, {"DEND", kDEND}, {"CSEG", kCSEG},     {"CEND", kCEND}, {"PSEG", kPSEG},
    {"PEND", kPEND}, {"TITL", kTITL}, {"IDT", kIDT},       {"LIST", kLIST}, {"UNL", kUNL},
    {"PAGE", kPAGE}, {"BYTE", kBYTE}, {"DATA", kDATA},     {"TEXT", kTEXT}, {"EQU", kEQU},
    {"EVEN", kEVEN}, {"DEF", kDEF},   {"REF", kREF},       {"SREF", kSREF}, {"LOAD", kLOAD},
    {"END", kEND},   {"COPY", kCOPY}, {"OPTION", kOPTION}, {"MLIB", kMLIB},
}};

constexpr std::array<InstructionRow, 68> kInstructions = {{
    // Class 0: no operands; the base is the whole opcode.
    {"NOP", 0, 0x00},
    {"IDLE", 0, 0x01},
    {"EINT", 0, 0x05},
    {"DINT", 0, 0x06},
    {"SETC", 0, 0x07},
    {"STSP", 0, 0x09},
    {"RETS", 0, 0x0A},
    {"RETI", 0, 0x0B},
    {"LDSP", 0, 0x0D},
    {"TSTA", 0, 0xB0},
    {"CLRC", 0, 0xB0},
    {"TSTB", 0, 0xC1},
    // Class 1.
    {"MOV", 1, 0x02},
    // Class 2: source, destination.
    {"AND", 2, 0x03},
    {"OR", 2, 0x04},
    {"XOR", 2, 0x05},
    {"ADD", 2, 0x08},
    {"ADC", 2, 0x09},
    {"SUB", 2, 0x0A},
    {"SBB", 2, 0x0B},
    {"MPY", 2, 0x0C},
    {"CMP", 2, 0x0D},
    {"DAC", 2, 0x0E},
    {"DSB", 2, 0x0F},
    // Class 3: as class 2, then a jump target.
    {"BTJO", 3, 0x06},
    {"BTJZ", 3, 0x07},
    // Class 4: one register.
    {"DEC", 4, 0x02},
    {"INC", 4, 0x03},
    {"INV", 4, 0x04},
    {"CLR", 4, 0x05},
    {"XCHB", 4, 0x06},
    {"SWAP", 4, 0x07},
    {"DECD", 4, 0x0B},
    {"RR", 4, 0x0C},
    {"RRC", 4, 0x0D},
    {"RL", 4, 0x0E},
    {"RLC", 4, 0x0F},
    // Class 5: one register, then a jump target.
    {"DJNZ", 5, 0x0A},
    // Class 6: one register or ST.
    {"PUSH", 6, 0x08},
    {"POP", 6, 0x09},
    // Class 7: two operands, one a peripheral register.
    {"MOVP", 7, 0x02},
    // Class 8: %n, A or B, then Pn.
    {"ANDP", 8, 0x03},
    {"ORP", 8, 0x04},
    {"XORP", 8, 0x05},
    // Class 9: as class 8, then a jump target.
    {"BTJOP", 9, 0x06},
    {"BTJZP", 9, 0x07},
    // Class 10: address operand or *Rn.
    {"LDA", 10, 0x0A},
    {"STA", 10, 0x0B},
    {"BR", 10, 0x0C},
    {"CMPA", 10, 0x0D},
    {"CALL", 10, 0x0E},
    // Class 11: jump target; the base is the whole opcode.
    {"JMP", 11, 0xE0},
    {"JN", 11, 0xE1},
    {"JLT", 11, 0xE1},
    {"JZ", 11, 0xE2},
    {"JEQ", 11, 0xE2},
    {"JC", 11, 0xE3},
    {"JHS", 11, 0xE3},
    {"JP", 11, 0xE4},
    {"JGT", 11, 0xE4},
    {"JPZ", 11, 0xE5},
    {"JGE", 11, 0xE5},
    {"JNZ", 11, 0xE6},
    {"JNE", 11, 0xE6},
    {"JNC", 11, 0xE7},
    {"JL", 11, 0xE7},
    // Class 12: trap number.
    {"TRAP", 12, 0xFF},
    // Class 13: 16-bit value or register, then Rn.
    {"MOVD", 13, 0x08},
}};

template <typename Rows>
constexpr bool AllNamed(const Rows& rows) {
  for (const auto& r : rows) {
    if (r.name.empty() || r.name.size() > 6) return false;
  }
  return true;
}
static_assert(AllNamed(kDirectives) && AllNamed(kInstructions),
              "every row has a name of 1 to 6 characters");

void InsertMnemonic(MnemonicTable& table, MnemonicEntry* row) {
  MnemonicEntry*& head = table.Heads[HashName(row->name)];
  row->next = head;
  head = row;
}

MnemonicEntry* NewRow(MnemonicTable& table, std::string_view name) {
  table.rows.push_back(std::make_unique<MnemonicEntry>());
  MnemonicEntry* row = table.rows.back().get();
  row->name = MakeName6(name);
  return row;
}

void ClearMnemonicTable(MnemonicTable& table) {
  for (MnemonicEntry*& head : table.Heads) head = nullptr;
  table.rows.clear();
}

}  // namespace

void BuildMnemonicRows(MnemonicTable& table) {
  table.rows.reserve(table.rows.size() + kDirectives.size() + kInstructions.size());
  for (const DirectiveRow& d : kDirectives) {
    MnemonicEntry* row = NewRow(table, d.name);
    row->isDirective = true;
    row->code = d.code;
    InsertMnemonic(table, row);
  }
  for (const InstructionRow& i : kInstructions) {
    MnemonicEntry* row = NewRow(table, i.name);
    row->isDirective = false;
    row->format = i.format;
    row->opcode = i.opcode;
    InsertMnemonic(table, row);
  }
}

MnemonicEntry* FindMnemonicRow(MnemonicTable& table, const Name6& name) {
  for (MnemonicEntry* row = table.Heads[HashName(name)]; row != nullptr; row = row->next) {
    if (row->name == name) return row;
  }
  return nullptr;
}

void RebuildMnemonicTable(MnemonicTable& table) {
  ClearMnemonicTable(table);
  BuildMnemonicRows(table);
}

}  // namespace zarn
