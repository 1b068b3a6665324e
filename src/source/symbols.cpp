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
  e->kind = SymbolKind::kRegister;
  e->value = value;
  e->isUnsigned = true;
  e->isAbsolute = true;
  e->regClass = 0;
  e->defMark = false;
  return e;
}

void LinkAtHead(SymbolTable& table, SymbolEntry* entry) {
  SymbolEntry*& head = table.heads[HashName(entry->name)];
  entry->link = head;
  head = entry;
  table.index.Emplace(SymbolIndex::Key(entry->name), entry);
}

SymbolEntry* FindChained(const SymbolTable& table, const Name6& name) {
  return table.index.Find(SymbolIndex::Key(name));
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

void SymbolIndex::Emplace(std::uint64_t key, SymbolEntry* entry) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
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

void SymbolIndex::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  count_ = 0;
}

void SymbolIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  const std::size_t size = old.empty() ? kInitialSlots : old.size() * 2;
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  shift_ = 64 - std::countr_zero(size);
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.key != kEmpty) Emplace(slot.key, slot.entry);
  }
}

SymbolEntry* SymbolPool::Make() {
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
  SymbolEntry* e = table.owned.Make();
  e->name = name;
  return e;
}

void InitSymbolTable(SymbolTable& table) {
  for (SymbolEntry*& head : table.heads) head = nullptr;
  table.index.Clear();
  table.owned.KeepFirst(0);
  table.ownedRefs.clear();
  table.a = NewRegister(table, 'A', 0);
  table.b = NewRegister(table, 'B', 1);
  table.registerTemplate = NewRegister(table, 'B', 2);
  LinkAtHead(table, table.a);
  LinkAtHead(table, table.b);
}

void InsertSymbol(SymbolTable& table, Diagnostics& diag, SymbolEntry* entry) {
  if (FindChained(table, entry->name) != nullptr) {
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
    result->kind = SymbolKind::kUndefined;
    result->attrUndf = true;
    LinkAtHead(table, result);
  }
  if (rec.occurrencesAt != nullptr && result->kind != SymbolKind::kRegister) {
    AddReference(table, *rec.occurrencesAt, result, !isUse);
  }
  if (rec.observer != nullptr && result->kind != SymbolKind::kRegister) {
    rec.observer->SymbolLookedUp(*rec.observed, *result, name, isUse);
  }
  return result;
}

/// LookupSymbol past its common case: a name not in the table (a register name, a
/// forward reference), or an occurrence to record. `result` is what the table holds
/// under `name` (nullptr for nothing); the work of pass 2 is in RecordLookup.
[[gnu::noinline]] SymbolEntry* LookupUncommon(SymbolTable& table, LookupRecording rec, bool isUse,
                                              const Name6& name, SymbolEntry* result) {
  if (result == nullptr) {
    std::uint16_t n = 0;
    if (MatchRegisterName(name, n)) {
      result = table.registerTemplate;
      result->name = name;
      result->value = n;
      result->regClass = name[0] == 'P' ? 1 : 0;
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
  r->linePrefix = line.linePrefix;
  r->lineNumber = line.lineNumber;
  r->isDefinition = isDefinition;
  r->next = entry->references;
  entry->references = r;
}

void EnterPredefinedSymbols(SymbolTable& table, const std::vector<PredefinedSymbol>& predefined,
                            int pass) {
  for (const PredefinedSymbol& p : predefined) {
    SymbolEntry* entry = FindChained(table, p.name);
    if (entry == nullptr) {
      entry = NewSymbol(table, p.name);
      LinkAtHead(table, entry);
    }
    entry->kind = SymbolKind::kDefined;
    entry->value = p.value;
    entry->isUnsigned = p.isUnsigned;
    entry->isAbsolute = true;
    entry->regClass = 0;
    entry->section = nullptr;
    entry->attrRel = false;
    entry->attrUndf = false;
    entry->predefined = true;
    if (pass == 2) entry->defMark = true;
  }
}

void ReleaseUserSymbols(SymbolTable& table) {
  // The registers were entered first, so each chain keeps its tail from the first
  // Register entry on.
  for (SymbolEntry*& head : table.heads) {
    while (head != nullptr && head->kind != SymbolKind::kRegister) head = head->link;
  }
  // InitSymbolTable made A, B and registerTemplate the first three entries.
  for (SymbolEntry* kept : {table.a, table.b, table.registerTemplate}) kept->references = nullptr;
  table.owned.KeepFirst(3);
  table.ownedRefs.clear();
  table.index.Clear();
  table.index.Emplace(SymbolIndex::Key(table.a->name), table.a);
  table.index.Emplace(SymbolIndex::Key(table.b->name), table.b);
}

}  // namespace zarn
