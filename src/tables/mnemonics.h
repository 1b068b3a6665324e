// The mnemonic table: 29 directive rows and 68 instruction rows on the shared name
// hash and the NoSuchMnemonic row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "services/names.h"

namespace zarn {

enum DirectiveCode : std::uint8_t {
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

struct MnemonicEntry {
  MnemonicEntry* next = nullptr;
  Name6 name = kBlankName6;
  bool isDirective = false;
  std::uint8_t code = 0;     // DirectiveCode (directive rows)
  std::uint8_t format = 0;   // FormatClass 0..13 (instruction rows)
  std::uint16_t opcode = 0;  // base opcode (instruction rows)
};

struct MnemonicTable {
  MnemonicEntry* Heads[kHashHeads] = {};
  std::vector<std::unique_ptr<MnemonicEntry>> rows;
  std::unique_ptr<MnemonicEntry> noSuch;
  MnemonicEntry* NoSuchMnemonic() const { return noSuch.get(); }
};

/// Builds the rows (directives then instructions, in the documented order).
void BuildMnemonicRows(MnemonicTable& table);

/// The first row of that name in its chain, or nullptr (used to hide rows).
MnemonicEntry* FindMnemonicRow(MnemonicTable& table, const Name6& name);

/// Releases every row and builds the built-in rows again (at the start and between
/// the passes).
void RebuildMnemonicTable(MnemonicTable& table);

}  // namespace zarn
