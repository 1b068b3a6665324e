// The mnemonic table: 29 directive rows and 68 instruction rows on the shared name
// hash and the NoSuchMnemonic row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "services/names.h"

namespace zarn {

/// The number of each directive; 28 belongs to none.
enum class DirectiveCode : std::uint8_t {
  kAORG = 0,
  kRORG = 1,
  kDORG = 2,
  kBSS = 3,
  kBES = 4,
  kEVEN = 5,
  kPSEG = 6,
  kPEND = 7,
  kDSEG = 8,
  kDEND = 9,
  kCSEG = 10,
  kCEND = 11,
  kOPTION = 12,
  kTITL = 13,
  kIDT = 14,
  kLIST = 15,
  kUNL = 16,
  kPAGE = 17,
  kEQU = 18,
  kBYTE = 19,
  kDATA = 20,
  kTEXT = 21,
  kDEF = 22,
  kREF = 23,
  kSREF = 24,
  kLOAD = 25,
  kEND = 26,
  kCOPY = 27,
  kMLIB = 29,
};

/// True for the directives whose statement takes room at the location (BSS, BES,
/// BYTE, DATA, TEXT): both passes check that they reserve the same room.
constexpr bool OccupiesBytes(DirectiveCode code) {
  return code == DirectiveCode::kBSS || code == DirectiveCode::kBES ||
         code == DirectiveCode::kBYTE || code == DirectiveCode::kDATA ||
         code == DirectiveCode::kTEXT;
}

/// The operand shape of an instruction; the number is the class the mnemonic rows
/// are grouped by.
enum class FormatClass : std::uint8_t {
  kNone = 0,            // no operand: NOP, RETS ...
  kMove = 1,            // MOV source, destination
  kDual = 2,            // arithmetic and logic: source, destination
  kDualJump = 3,        // BTJO, BTJZ: as kDual, then a jump target
  kSingle = 4,          // one register: INC, CLR ...
  kSingleJump = 5,      // DJNZ: one register, then a jump target
  kPushPop = 6,         // PUSH, POP: one register or ST
  kMovePeripheral = 7,  // MOVP: two operands, one a peripheral register
  kPeripheral = 8,      // ANDP, ORP, XORP: %n, A or B, then Pn
  kPeripheralJump = 9,  // BTJOP, BTJZP: as kPeripheral, then a jump target
  kExtended = 10,       // LDA, STA, BR, CMPA, CALL: an address, or *Rn
  kJump = 11,           // the jumps: a jump target
  kTrap = 12,           // TRAP n
  kDoubleMove = 13,     // MOVD: a 16-bit value or a register, then Rn
};

struct MnemonicEntry {
  MnemonicEntry* next = nullptr;
  Name6 name = kBlankName6;
  bool isDirective = false;
  DirectiveCode code = DirectiveCode::kAORG;  // directive rows
  FormatClass format = FormatClass::kNone;    // instruction rows
  std::uint16_t opcode = 0;                   // base opcode (instruction rows)
};

/// The rows by the name each was built with, for FindMnemonicRow: open addressing on
/// the packed name, at most half full.
struct MnemonicIndex {
  static constexpr int kSlotBits = 8;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  struct Slot {
    std::uint64_t key = 0;
    MnemonicEntry* row = nullptr;  // nullptr: an empty slot
  };
  static std::size_t Home(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  std::array<Slot, kSlots> slots{};
};

/// Two ways in: the index finds a row by the name it was built with in one probe,
/// for the lookup of every statement's mnemonic; the chains (newest row first) are
/// walked only for the blank name, which no row is built with but a hidden row may
/// match (FindRowOfBlankName). InsertMnemonic fills both.
struct MnemonicTable {
  MnemonicEntry* heads[kHashHeads] = {};
  MnemonicIndex index;
  std::vector<std::unique_ptr<MnemonicEntry>> rows;
  std::unique_ptr<MnemonicEntry> noSuch;
  MnemonicEntry* NoSuchMnemonic() const { return noSuch.get(); }
};

/// Builds the built-in rows: the directives, then the instructions, each in the order
/// of its list in mnemonics.cpp. Every row goes to the head of its chain, so of two
/// rows on one chain the later one is met first.
void BuildMnemonicRows(MnemonicTable& table);

/// The first row with a blank name in the chain of blank names: a row MLIST hid.
MnemonicEntry* FindRowOfBlankName(MnemonicTable& table);

/// The first row of that name in its chain, or nullptr (used to hide rows). Inline:
/// every statement's mnemonic is looked up.
inline MnemonicEntry* FindMnemonicRow(MnemonicTable& table, const Name6& name) {
  if (SameName(name, kBlankName6)) return FindRowOfBlankName(table);
  // The row built with this name, unless MLIST has taken its name away: no other row
  // can have it.
  const std::uint64_t key = PackName(name);
  for (std::size_t i = MnemonicIndex::Home(key);; i = (i + 1) % MnemonicIndex::kSlots) {
    const MnemonicIndex::Slot& slot = table.index.slots[i];
    if (slot.row == nullptr) return nullptr;
    if (slot.key == key) return SameName(slot.row->name, name) ? slot.row : nullptr;
  }
}

/// Calls `visit` with the name, format class and base opcode of every built-in
/// instruction row, in building order (for tools that read the vocabulary, such as
/// the disassembler).
void ForEachInstructionRow(const std::function<void(std::string_view name, FormatClass format,
                                                    std::uint16_t opcode)>& visit);

/// Releases every row and builds the built-in rows again (at the start and between
/// the passes).
void RebuildMnemonicTable(MnemonicTable& table);

}  // namespace zarn
