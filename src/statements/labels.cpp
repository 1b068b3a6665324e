// Labels in both passes.
#include "statements/labels.h"

#include "source/diagnostics.h"
#include "source/location.h"
#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {

void DefineLabel(const LabelParts& as) {
  Scanner& scan = as.scan;
  if (!scan.HasLabel) return;
  scan.HasLabel = false;
  SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, scan.LabelName);
  if (entry == nullptr) {
    entry = EnterNewSymbol(as.symbols, scan.LabelName);
    entry->Kind = SymbolKind::kDefined;
  } else if (entry->Kind == SymbolKind::kUndefined) {
    entry->Kind = SymbolKind::kDefined;  // named by DEF before its definition
  } else {
    return;  // the first definition stands; pass 2 reports the conflict
  }
  const LocationState& loc = as.loc;
  entry->AttrRel = true;
  entry->AttrUndf = false;
  entry->Value = loc.LocationCounter;
  entry->IsUnsigned = true;
  entry->IsAbsolute = loc.AbsoluteMode;
  if (!loc.AbsoluteMode) entry->Section = loc.CurrentSection;
}

void CheckLabelPass2(const LabelParts& as) {
  const LocationState& loc = as.loc;
  SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, as.scan.LabelName);
  if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
    RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
  } else if (entry->DefMark) {
    RecordDiagnostic(as.diag, DiagnosticCode::kDuplicateDefinition);
  } else {
    entry->AttrUndf = false;
    bool moved = entry->Value != loc.LocationCounter || entry->IsAbsolute != loc.AbsoluteMode;
    if (!loc.AbsoluteMode) {
      if (SectionOf(loc, *entry) != loc.CurrentSection) moved = true;
    }
    if (moved) RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
    entry->DefMark = true;
  }
  as.scan.HasLabel = false;
}

}  // namespace zarn
