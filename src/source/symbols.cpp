// The symbol table: hashing, insertion with the duplicate test, lookup with the
// register pattern, cross-reference occurrences and the per-module release.
#include "source/symbols.h"

#include <algorithm>
#include <bit>

#include "services/text.h"
#include "source/diagnostics.h"
#include "source/observer.h"

namespace zarn {

namespace {

SymbolEntry* NewRegister(SymbolTable& table, char letter, std::uint16_t value) {
  SymbolEntry* e = NewSymbol(table, MakeName6(std::string_view(&letter, 1)));
  e->Kind = SymbolKind::kRegister;
  e->Value = value;
  e->IsUnsigned = true;
  e->IsAbsolute = true;
  e->RegClass = 0;
  e->DefMark = false;
  return e;
}

void LinkAtHead(SymbolTable& table, SymbolEntry* entry) {
  SymbolEntry*& head = table.Heads[HashName(entry->Name)];
  entry->Link = head;
  head = entry;
  table.index.emplace(SymbolIndex::Key(entry->Name), entry);
}

SymbolEntry* FindChained(const SymbolTable& table, const Name6& name) {
  return table.index.find(SymbolIndex::Key(name));
}

/// R n or P n: one to five decimal digits from position 2, then only blanks or
/// tabs. The value wraps at 16 bits.
bool MatchRegisterName(const Name6& name, std::uint16_t& value) {
  if (name[0] != 'R' && name[0] != 'P') return false;
  if (name[1] < '0' || name[1] > '9') return false;
  std::uint16_t n = 0;
  bool digits = true;
  for (int i = 1; i < 6; ++i) {
    char c = name[i];
    if (digits && c >= '0' && c <= '9') {
      n = static_cast<std::uint16_t>(n * 10 + (c - '0'));
    } else if (IsBlankOrTab(c)) {
      digits = false;
    } else {
      return false;
    }
  }
  value = n;
  return true;
}

}  // namespace

void SymbolIndex::emplace(std::uint64_t key, SymbolEntry* entry) {
  if (2 * (count_ + 1) > slots_.size()) grow();
  for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.key == key) return;
    if (slot.key == kEmpty) {
      slot = {key, entry};
      ++count_;
      return;
    }
  }
}

void SymbolIndex::clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  count_ = 0;
}

void SymbolIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  const std::size_t size = old.empty() ? kInitialSlots : old.size() * 2;
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  shift_ = 64 - std::countr_zero(size);
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.key != kEmpty) emplace(slot.key, slot.entry);
  }
}

SymbolEntry* SymbolPool::make() {
  if (used_ == chunks_.size() * kChunkEntries) {
    chunks_.push_back(std::make_unique<SymbolEntry[]>(kChunkEntries));
  }
  SymbolEntry& e = chunks_[used_ / kChunkEntries][used_ % kChunkEntries];
  if (used_ < everUsed_) {
    e = SymbolEntry{};  // given back by an earlier module: it starts afresh
  } else {
    everUsed_ = used_ + 1;  // as the chunk constructed it
  }
  ++used_;
  return &e;
}

SymbolEntry* NewSymbol(SymbolTable& table, const Name6& name) {
  SymbolEntry* e = table.owned.make();
  e->Name = name;
  return e;
}

void InitSymbolTable(SymbolTable& table) {
  for (SymbolEntry*& head : table.Heads) head = nullptr;
  table.index.clear();
  table.owned.keepFirst(0);
  table.ownedRefs.clear();
  table.A = NewRegister(table, 'A', 0);
  table.B = NewRegister(table, 'B', 1);
  table.RegisterTemplate = NewRegister(table, 'B', 2);
  LinkAtHead(table, table.A);
  LinkAtHead(table, table.B);
}

void InsertSymbol(SymbolTable& table, Diagnostics& diag, SymbolEntry* entry) {
  if (FindChained(table, entry->Name) != nullptr) {
    RecordDiagnostic(diag, DiagnosticCode::kDuplicateDefinition);
    return;
  }
  LinkAtHead(table, entry);
}

SymbolEntry* EnterNewSymbol(SymbolTable& table, const Name6& name) {
  SymbolEntry* entry = NewSymbol(table, name);
  LinkAtHead(table, entry);
  return entry;
}

namespace {

/// The pass-2 part of a lookup: an Undefined entry for a name the table lacks, and
/// the occurrence under option X. `result` as for LookupUncommon.
[[gnu::noinline]] SymbolEntry* RecordLookup(SymbolTable& table, LookupRecording rec, bool isUse,
                                            const Name6& name, SymbolEntry* result) {
  if (result == nullptr) {
    result = NewSymbol(table, name);
    result->Kind = SymbolKind::kUndefined;
    result->AttrUndf = true;
    LinkAtHead(table, result);
  }
  if (rec.occurrencesAt != nullptr && result->Kind != SymbolKind::kRegister) {
    AddReference(table, *rec.occurrencesAt, result, !isUse);
  }
  if (rec.observer != nullptr && result->Kind != SymbolKind::kRegister) {
    rec.observer->symbolLookedUp(*rec.observed, *result, name, isUse);
  }
  return result;
}

/// LookupSymbol past its common case: a name not in the table (a register name, a
/// forward reference), or an occurrence to record. `result` is what the table holds
/// under `name` (nullptr for nothing). Kept out of line so that the common case
/// saves and restores no registers, and light itself: the work of pass 2 is
/// further out.
[[gnu::noinline]] SymbolEntry* LookupUncommon(SymbolTable& table, LookupRecording rec, bool isUse,
                                              const Name6& name, SymbolEntry* result) {
  if (result == nullptr) {
    std::uint16_t n = 0;
    if (MatchRegisterName(name, n)) {
      result = table.RegisterTemplate;
      result->Name = name;
      result->Value = n;
      result->RegClass = name[0] == 'P' ? 1 : 0;
    }
  }
  if (!rec.enterUndefined ||
      (result != nullptr && rec.occurrencesAt == nullptr && rec.observer == nullptr)) {
    return result;
  }
  return RecordLookup(table, rec, isUse, name, result);
}

}  // namespace

SymbolEntry* LookupSymbol(SymbolTable& table, LookupRecording rec, bool isUse, const Name6& name) {
  SymbolEntry* result = FindChained(table, name);
  // Nearly every lookup finds the name and has no occurrence to record.
  if (result != nullptr && rec.occurrencesAt == nullptr && rec.observer == nullptr) return result;
  return LookupUncommon(table, rec, isUse, name, result);
}

void AddReference(SymbolTable& table, const LineNumbering& line, SymbolEntry* entry,
                  bool isDefinition) {
  table.ownedRefs.push_back(std::make_unique<ReferenceEntry>());
  ReferenceEntry* r = table.ownedRefs.back().get();
  r->LinePrefix = line.LinePrefix;
  r->LineNumber = line.LineNumber;
  r->IsDefinition = isDefinition;
  r->Next = entry->References;
  entry->References = r;
}

void EnterPredefinedSymbols(SymbolTable& table, const std::vector<PredefinedSymbol>& predefined,
                            int pass) {
  for (const PredefinedSymbol& p : predefined) {
    SymbolEntry* entry = FindChained(table, p.name);
    if (entry == nullptr) {
      entry = NewSymbol(table, p.name);
      LinkAtHead(table, entry);
    }
    entry->Kind = SymbolKind::kDefined;
    entry->Value = p.value;
    entry->IsUnsigned = p.isUnsigned;
    entry->IsAbsolute = true;
    entry->RegClass = 0;
    entry->Section = nullptr;
    entry->AttrRel = false;
    entry->AttrUndf = false;
    entry->Predefined = true;
    if (pass == 2) entry->DefMark = true;
  }
}

void ReleaseUserSymbols(SymbolTable& table) {
  // The registers were entered first, so each chain keeps its tail from the first
  // Register entry on.
  for (SymbolEntry*& head : table.Heads) {
    while (head != nullptr && head->Kind != SymbolKind::kRegister) head = head->Link;
  }
  // InitSymbolTable made A, B and RegisterTemplate the first three entries.
  for (SymbolEntry* kept : {table.A, table.B, table.RegisterTemplate}) kept->References = nullptr;
  table.owned.keepFirst(3);
  table.ownedRefs.clear();
  table.index.clear();
  table.index.emplace(SymbolIndex::Key(table.A->Name), table.A);
  table.index.emplace(SymbolIndex::Key(table.B->Name), table.B);
}

}  // namespace zarn
