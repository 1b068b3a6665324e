// The mnemonic table: the built-in directive and instruction rows on the shared name
// hash.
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
  FormatClass format;
  std::uint16_t opcode;
};

// Building order; each row goes to the head of its chain, so a later row of the same
// chain is met first.
constexpr std::array<DirectiveRow, 29> kDirectives = {{
    {"AORG", DirectiveCode::kAORG}, {"RORG", DirectiveCode::kRORG},
    {"DORG", DirectiveCode::kDORG}, {"BSS", DirectiveCode::kBSS},
    {"BES", DirectiveCode::kBES},   {"DSEG", DirectiveCode::kDSEG},
    {"DEND", DirectiveCode::kDEND}, {"CSEG", DirectiveCode::kCSEG},
    {"CEND", DirectiveCode::kCEND}, {"PSEG", DirectiveCode::kPSEG},
    {"PEND", DirectiveCode::kPEND}, {"TITL", DirectiveCode::kTITL},
    {"IDT", DirectiveCode::kIDT},   {"LIST", DirectiveCode::kLIST},
    {"UNL", DirectiveCode::kUNL},   {"PAGE", DirectiveCode::kPAGE},
    {"BYTE", DirectiveCode::kBYTE}, {"DATA", DirectiveCode::kDATA},
    {"TEXT", DirectiveCode::kTEXT}, {"EQU", DirectiveCode::kEQU},
    {"EVEN", DirectiveCode::kEVEN}, {"DEF", DirectiveCode::kDEF},
    {"REF", DirectiveCode::kREF},   {"SREF", DirectiveCode::kSREF},
    {"LOAD", DirectiveCode::kLOAD}, {"END", DirectiveCode::kEND},
    {"COPY", DirectiveCode::kCOPY}, {"OPTION", DirectiveCode::kOPTION},
    {"MLIB", DirectiveCode::kMLIB},
}};

constexpr std::array<InstructionRow, 68> kInstructions = {{
    // Class 0: no operands; the base is the whole opcode.
    {"NOP", FormatClass::kNone, 0x00},
    {"IDLE", FormatClass::kNone, 0x01},
    {"EINT", FormatClass::kNone, 0x05},
    {"DINT", FormatClass::kNone, 0x06},
    {"SETC", FormatClass::kNone, 0x07},
    {"STSP", FormatClass::kNone, 0x09},
    {"RETS", FormatClass::kNone, 0x0A},
    {"RETI", FormatClass::kNone, 0x0B},
    {"LDSP", FormatClass::kNone, 0x0D},
    {"TSTA", FormatClass::kNone, 0xB0},
    {"CLRC", FormatClass::kNone, 0xB0},
    {"TSTB", FormatClass::kNone, 0xC1},
    // Class 1.
    {"MOV", FormatClass::kMove, 0x02},
    // Class 2: source, destination.
    {"AND", FormatClass::kDual, 0x03},
    {"OR", FormatClass::kDual, 0x04},
    {"XOR", FormatClass::kDual, 0x05},
    {"ADD", FormatClass::kDual, 0x08},
    {"ADC", FormatClass::kDual, 0x09},
    {"SUB", FormatClass::kDual, 0x0A},
    {"SBB", FormatClass::kDual, 0x0B},
    {"MPY", FormatClass::kDual, 0x0C},
    {"CMP", FormatClass::kDual, 0x0D},
    {"DAC", FormatClass::kDual, 0x0E},
    {"DSB", FormatClass::kDual, 0x0F},
    // Class 3: as class 2, then a jump target.
    {"BTJO", FormatClass::kDualJump, 0x06},
    {"BTJZ", FormatClass::kDualJump, 0x07},
    // Class 4: one register.
    {"DEC", FormatClass::kSingle, 0x02},
    {"INC", FormatClass::kSingle, 0x03},
    {"INV", FormatClass::kSingle, 0x04},
    {"CLR", FormatClass::kSingle, 0x05},
    {"XCHB", FormatClass::kSingle, 0x06},
    {"SWAP", FormatClass::kSingle, 0x07},
    {"DECD", FormatClass::kSingle, 0x0B},
    {"RR", FormatClass::kSingle, 0x0C},
    {"RRC", FormatClass::kSingle, 0x0D},
    {"RL", FormatClass::kSingle, 0x0E},
    {"RLC", FormatClass::kSingle, 0x0F},
    // Class 5: one register, then a jump target.
    {"DJNZ", FormatClass::kSingleJump, 0x0A},
    // Class 6: one register or ST.
    {"PUSH", FormatClass::kPushPop, 0x08},
    {"POP", FormatClass::kPushPop, 0x09},
    // Class 7: two operands, one a peripheral register.
    {"MOVP", FormatClass::kMovePeripheral, 0x02},
    // Class 8: %n, A or B, then Pn.
    {"ANDP", FormatClass::kPeripheral, 0x03},
    {"ORP", FormatClass::kPeripheral, 0x04},
    {"XORP", FormatClass::kPeripheral, 0x05},
    // Class 9: as class 8, then a jump target.
    {"BTJOP", FormatClass::kPeripheralJump, 0x06},
    {"BTJZP", FormatClass::kPeripheralJump, 0x07},
    // Class 10: address operand or *Rn.
    {"LDA", FormatClass::kExtended, 0x0A},
    {"STA", FormatClass::kExtended, 0x0B},
    {"BR", FormatClass::kExtended, 0x0C},
    {"CMPA", FormatClass::kExtended, 0x0D},
    {"CALL", FormatClass::kExtended, 0x0E},
    // Class 11: jump target; the base is the whole opcode.
    {"JMP", FormatClass::kJump, 0xE0},
    {"JN", FormatClass::kJump, 0xE1},
    {"JLT", FormatClass::kJump, 0xE1},
    {"JZ", FormatClass::kJump, 0xE2},
    {"JEQ", FormatClass::kJump, 0xE2},
    {"JC", FormatClass::kJump, 0xE3},
    {"JHS", FormatClass::kJump, 0xE3},
    {"JP", FormatClass::kJump, 0xE4},
    {"JGT", FormatClass::kJump, 0xE4},
    {"JPZ", FormatClass::kJump, 0xE5},
    {"JGE", FormatClass::kJump, 0xE5},
    {"JNZ", FormatClass::kJump, 0xE6},
    {"JNE", FormatClass::kJump, 0xE6},
    {"JNC", FormatClass::kJump, 0xE7},
    {"JL", FormatClass::kJump, 0xE7},
    // Class 12: trap number.
    {"TRAP", FormatClass::kTrap, 0xFF},
    // Class 13: 16-bit value or register, then Rn.
    {"MOVD", FormatClass::kDoubleMove, 0x08},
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

template <typename Rows, typename Others>
constexpr bool NoNameTwice(const Rows& rows, const Others& others) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[i].name == rows[j].name) return false;
    }
    for (const auto& o : others) {
      if (rows[i].name == o.name) return false;
    }
  }
  return true;
}
// FindMnemonicRow relies on it: the row built with a name is the only one that can
// have that name (MLIST only ever takes a row's name away).
static_assert(NoNameTwice(kDirectives, kInstructions) &&
                  NoNameTwice(kInstructions, std::array<DirectiveRow, 0>{}),
              "no two rows have the same name");
static_assert(2 * (kDirectives.size() + kInstructions.size()) <= MnemonicIndex::kSlots,
              "the name index stays at most half full");

void InsertMnemonic(MnemonicTable& table, MnemonicEntry* row) {
  MnemonicEntry*& head = table.heads[HashName(row->name)];
  row->next = head;
  head = row;
  const std::uint64_t key = PackName(row->name);
  std::size_t i = MnemonicIndex::Home(key);
  while (table.index.slots[i].row != nullptr) i = (i + 1) % MnemonicIndex::kSlots;
  table.index.slots[i] = {key, row};
}

MnemonicEntry* NewRow(MnemonicTable& table, std::string_view name) {
  table.rows.push_back(std::make_unique<MnemonicEntry>());
  MnemonicEntry* row = table.rows.back().get();
  row->name = MakeName6(name);
  return row;
}

void ClearMnemonicTable(MnemonicTable& table) {
  for (MnemonicEntry*& head : table.heads) head = nullptr;
  table.index.slots.fill({});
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

MnemonicEntry* FindRowOfBlankName(MnemonicTable& table) {
  for (MnemonicEntry* row = table.heads[HashName(kBlankName6)]; row != nullptr; row = row->next) {
    if (SameName(row->name, kBlankName6)) return row;
  }
  return nullptr;
}

void ForEachInstructionRow(const std::function<void(std::string_view name, FormatClass format,
                                                    std::uint16_t opcode)>& visit) {
  for (const InstructionRow& i : kInstructions) visit(i.name, i.format, i.opcode);
}

void RebuildMnemonicTable(MnemonicTable& table) {
  ClearMnemonicTable(table);
  BuildMnemonicRows(table);
}

}  // namespace zarn
