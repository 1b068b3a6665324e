// The cross-reference table: every user symbol in name order with its value, its
// defining line and up to 127 referencing lines.
#include "listing/cross_reference.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "services/text.h"
#include "source/module_state.h"
#include "source/symbols.h"

namespace zarn {

namespace {

constexpr std::string_view kHeading = "LABEL    VALUE   DEFN   REFERENCES";
constexpr size_t kMaxReferences = 127;
constexpr int kReferencesPerLine = 9;

// Compares as unsigned bytes, so characters above 0x7F sort last whatever the sign of char. Equal
// names return false, as the sort requires of its ordering.
bool NameLess(const SymbolEntry* a, const SymbolEntry* b) {
  for (size_t i = 0; i < a->name.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a->name[i]);
    const auto cb = static_cast<unsigned char>(b->name[i]);
    if (ca != cb) return ca < cb;
  }
  return false;
}

void AppendLine(std::string& out, char prefix, int number) {
  out += prefix;
  AppendDecimal4(out, number);
}

// Each case adds exactly six columns, which keeps the following fields aligned: a value is a
// blank, four digits and a mark.
void AppendValueField(std::string& out, const SymbolEntry& e) {
  switch (e.kind) {
    case SymbolKind::kUndefined:
      out += " UNDF ";
      return;
    case SymbolKind::kExternal:
      out += e.isSecondary ? " SREF " : "  REF ";
      return;
    default: {
      out += ' ';
      AppendHex4(out, e.value);
      out += e.isAbsolute ? ' ' : SectionMark(e.section);
      return;
    }
  }
}

void PrintSymbol(Listing& ls, const ModuleState& module, const SymbolEntry& e,
                 std::vector<const ReferenceEntry*>& refs) {
  // Newest first in the chain: the last definition met is the oldest one, and
  // the array keeps the most recent 127 uses.
  refs.clear();
  const ReferenceEntry* definition = nullptr;
  for (const ReferenceEntry* r = e.references; r; r = r->next) {
    if (r->isDefinition) {
      definition = r;
    } else if (refs.size() < kMaxReferences) {
      refs.push_back(r);
    }
  }

  const int count = static_cast<int>(refs.size());
  // Lines needed beyond the first: 9 references need none, 10 need one, and the full 127 need 126
  // / 9 = 14.
  const int continuations = count == 0 ? 0 : (count - 1) / kReferencesPerLine;
  // Breaks the page early so that a symbol and its continuation lines stay together.
  if (ls.pageLineCount >= kPageLength - continuations) NewPage(ls, module);

  std::string line(e.name.data(), e.name.size());
  line += "  ";
  AppendValueField(line, e);
  if (e.kind == SymbolKind::kUndefined || definition == nullptr) {
    // Stands in for the definition field: two blanks, prefix and number in five columns, two
    // blanks.
    line.append(9, ' ');
  } else {
    line += "  ";
    AppendLine(line, definition->linePrefix, definition->lineNumber);
    line += "  ";
  }
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % kReferencesPerLine == 0) {
      WriteListingLine(ls, line);
      ++ls.pageLineCount;
      // Lines up with the first reference column: 6 for the name, then 2 + 6 + 9, makes 23.
      line.assign(23, ' ');
    }
    // Reads the array backwards, so the references print oldest first.
    const ReferenceEntry* r = refs[count - 1 - i];
    line += ' ';
    AppendLine(line, r->linePrefix, r->lineNumber);
  }
  WriteListingLine(ls, line);
  ++ls.pageLineCount;
}

}  // namespace

void PrintCrossReference(Listing& ls, const ModuleState& module, SymbolTable& symbols) {
  std::vector<SymbolEntry*> sorted;
  for (SymbolEntry* head : symbols.heads) {
    // A register entry ends the walk of its chain, and whatever is linked behind it is not
    // collected.
    for (SymbolEntry* e = head; e && e->kind != SymbolKind::kRegister; e = e->link)
      sorted.push_back(e);
  }
  // Equal names keep their collection order, as an insertion after equals would.
  std::stable_sort(sorted.begin(), sorted.end(), NameLess);

  if (!sorted.empty()) {
    // The heading is shorter than the title field, so old text must be blanked first. Both steps
    // precede NewPage, which prints the title.
    std::memset(ls.pageTitle, ' ', sizeof ls.pageTitle);
    std::memcpy(ls.pageTitle, kHeading.data(), kHeading.size());
    NewPage(ls, module);
    std::vector<const ReferenceEntry*> refs;
    refs.reserve(kMaxReferences);
    for (const SymbolEntry* e : sorted) PrintSymbol(ls, module, *e, refs);
  }
  // Must come last, since the sorted pointers refer to these entries. It also runs when there was
  // nothing to print.
  ReleaseUserSymbols(symbols);
}

}  // namespace zarn
