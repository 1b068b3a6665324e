// The symbol table: 61 hash chains (62 heads, the last always empty) over 6-character
// names, the predefined registers A and B, and the shared R n / P n template.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/names.h"
#include "source/module_state.h"

namespace zarn {

struct Diagnostics;
struct SectionRecord;
class AssemblyObserver;
struct RunView;

enum class SymbolKind : std::uint8_t { kUndefined = 0, kDefined = 1, kExternal = 2, kRegister = 3 };

/// One cross-reference occurrence (pass 2, option X).
struct ReferenceEntry {
  char linePrefix = ' ';
  int lineNumber = 0;
  bool isDefinition = false;
  ReferenceEntry* next = nullptr;  // next older occurrence
};

/// One symbol. Fields after Kind belong to the variants: Defined/Register use
/// defMark..Section; External uses isSecondary and externalNumber.
struct SymbolEntry {
  SymbolEntry* link = nullptr;  // next entry of the same chain
  Name6 name = kBlankName6;
  ReferenceEntry* references = nullptr;  // newest first
  // Macro-time text value: textLength characters of Text; textStorage 1 when at most
  // 6 characters, 2 when longer (held in Text all the same).
  int textLength = 0;
  int textStorage = 1;
  std::string text;
  bool attrRel = false, attrRef = false, attrDef = false, attrStr = false, attrMac = false,
       attrUndf = false;
  SymbolKind kind = SymbolKind::kUndefined;
  // Defined / Register
  bool defMark = false;
  std::uint8_t regClass = 0;  // 1 for a port (P n) value
  bool isUnsigned = false;
  bool isAbsolute = false;
  std::uint16_t value = 0;
  SectionRecord* section = nullptr;  // relocatable values; nullptr means the program section
  bool predefined = false;           // defined on the command line: the source cannot redefine it
  // External
  bool isSecondary = false;
  std::uint16_t externalNumber = 0;
};

/// An absolute symbol defined on the command line (-D NAME=VALUE).
struct PredefinedSymbol {
  Name6 name = kBlankName6;
  std::uint16_t value = 0;
  bool isUnsigned = true;  // false for a negative VALUE
};

/// Symbol entries by their name as a number (Key): open addressing with linear
/// probing in a power-of-two table kept at most half full, so a lookup is one
/// multiply and, nearly always, one or two probes. An existing key keeps its entry.
class SymbolIndex {
 public:
  /// The 6 characters of a name as the index's key: two loads, in the machine's own
  /// byte order (the index only compares keys and hashes them).
  static std::uint64_t Key(const Name6& name) {
    std::uint32_t head;
    std::uint16_t tail;
    std::memcpy(&head, name.data(), 4);
    std::memcpy(&tail, name.data() + 4, 2);
    return head | std::uint64_t{tail} << 32;
  }

  SymbolIndex() { Grow(); }  // never without slots, so find need not test for none
  SymbolEntry* Find(std::uint64_t key) const {
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.key == key) return slot.entry;
      if (slot.key == kEmpty) return nullptr;
    }
  }
  void Emplace(std::uint64_t key, SymbolEntry* entry);
  /// Empties the index; its room is kept for the next module.
  void Clear();

 private:
  // Room for 4,096 symbols before the first growth: a module of 20,000 lines
  // defines about as many.
  static constexpr std::size_t kInitialSlots = 8192;
  // Keys use 48 bits, so no name has this one.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  struct Slot {
    std::uint64_t key = kEmpty;
    SymbolEntry* entry = nullptr;
  };
  // The top bits of the product: a shift by 64 - log2(size) leaves an index below the
  // size.
  std::size_t Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow();

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t count_ = 0;
};

/// The storage of the symbol entries: chunks of entries handed out in order, so a
/// new symbol is no allocation of its own. Entries are given back from the newest
/// down; their chunks are kept for the next module.
class SymbolPool {
 public:
  /// A fresh entry, every field at its default.
  SymbolEntry* Make();
  /// Entries handed out and not given back.
  std::size_t Size() const { return used_; }
  /// Gives back every entry but the first `count`.
  void KeepFirst(std::size_t count) {
    if (count < used_) used_ = count;
  }

 private:
  static constexpr std::size_t kChunkEntries = 256;
  std::vector<std::unique_ptr<SymbolEntry[]>> chunks_;
  std::size_t used_ = 0;
  std::size_t everUsed_ = 0;  // entries from the start that were ever handed out
};

/// Owns every entry; chains link them. Entries taken off their chain stay owned
/// until ReleaseUserSymbols, so releasing is O(1) and leak-free.
///
/// Two ways in, for two jobs: the hash chains give the order in which the symbols
/// are written (the scratch file, the object's entries and externals, the end
/// report, the cross reference walk the heads and each chain newest first, and
/// those outputs are fixed to that order); the index finds a name without walking
/// its chain. Every insertion and removal goes through LinkAtHead and the release
/// functions, which keep both in step.
struct SymbolTable {
  SymbolEntry* heads[kHashHeads] = {};
  SymbolEntry* a = nullptr;  // predefined, at the tail of its chain
  SymbolEntry* b = nullptr;
  SymbolEntry* registerTemplate = nullptr;  // never in a chain
  SymbolPool owned;                         // A, B and registerTemplate first
  std::vector<std::unique_ptr<ReferenceEntry>> ownedRefs;
  /// Every chained entry by its packed name: names are unique in the table, so this
  /// finds exactly what a walk of the chain finds, without the walk.
  SymbolIndex index;
};

/// A new entry owned by the table (not in any chain) with Name set.
SymbolEntry* NewSymbol(SymbolTable& table, const Name6& name);

/// Clears every head and creates A (0), B (1) and registerTemplate (named B, 2).
void InitSymbolTable(SymbolTable& table);

/// Enters `entry` at the head of its chain unless the name is present (then a
/// DUPLICATE DEFINITION for the statement).
void InsertSymbol(SymbolTable& table, Diagnostics& diag, SymbolEntry* entry);

/// A new entry for `name`, which the table does not hold (LookupSymbol found
/// nothing), entered at the head of its chain.
SymbolEntry* EnterNewSymbol(SymbolTable& table, const Name6& name);

/// Prefix and number of the current line: the prefix is a blank in the main source
/// and the letter of a COPY file; pass 2 keeps them, the listing and the cross
/// reference show them.
struct LineNumbering {
  char linePrefix = ' ';
  int lineNumber = 0;
};

/// What a lookup records besides finding. Pass 1 records nothing; pass 2 enters a
/// name the table lacks as Undefined and, when the module lists a cross reference,
/// records every occurrence at the current line.
struct LookupRecording {
  bool enterUndefined = false;
  const LineNumbering* occurrencesAt = nullptr;  // null: no cross reference
  // Set when a watcher is told every occurrence, with what it may read of the run.
  AssemblyObserver* observer = nullptr;
  const RunView* observed = nullptr;
};

/// What a lookup records in the run's current pass and module: pass 2 enters
/// undefined names, records occurrences under the X option and tells the watcher.
template <class Run>
LookupRecording RecordingOf(const Run& run) {
  if (!run.diag.recordingOn) return {};  // pass 1 records nothing
  return {true, run.module.optionFlags[kOptX] ? &run.line : nullptr, run.observer, &run.view};
}

/// Finds a symbol (or the register template for R n / P n), recording as `rec` says;
/// an occurrence of a non-register name is a ReferenceEntry with
/// isDefinition = !isUse.
SymbolEntry* LookupSymbol(SymbolTable& table, LookupRecording rec, bool isUse, const Name6& name);

/// Records a cross-reference occurrence on `entry` at `line`.
void AddReference(SymbolTable& table, const LineNumbering& line, SymbolEntry* entry,
                  bool isDefinition);

/// Enters the command-line symbols at the start of a module, before its first line,
/// as EQU would. In pass 2 (called after the module header) they count as already
/// defined (defMark), so that the source's own definition of such a name is a
/// DUPLICATE DEFINITION.
void EnterPredefinedSymbols(SymbolTable& table, const std::vector<PredefinedSymbol>& predefined,
                            int pass);

/// Empties every chain except the register entries and frees all user symbols and
/// references (module end). Any pointer to a user symbol is dangling afterwards.
void ReleaseUserSymbols(SymbolTable& table);

}  // namespace zarn
