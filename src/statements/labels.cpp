// Labels in both passes.
#include "statements/labels.h"

#include "source/diagnostics.h"
#include "source/location.h"
#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {

void DefineLabel(const LabelParts& as) {
  Scanner& scan = as.scan;
  if (!scan.hasLabel) return;
  scan.hasLabel = false;
  SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, scan.labelName);
  if (entry == nullptr) {
    entry = EnterNewSymbol(as.symbols, scan.labelName);
    entry->kind = SymbolKind::kDefined;
  } else if (entry->kind == SymbolKind::kUndefined) {
    entry->kind = SymbolKind::kDefined;  // named by DEF before its definition
  } else {
    return;  // the first definition stands; pass 2 reports the conflict
  }
  const LocationState& loc = as.loc;
  entry->attrRel = true;
  entry->attrUndf = false;
  entry->value = loc.locationCounter;
  entry->isUnsigned = true;
  entry->isAbsolute = loc.absoluteMode;
  if (!loc.absoluteMode) entry->section = loc.currentSection;
}

void CheckLabelPass2(const LabelParts& as) {
  const LocationState& loc = as.loc;
  SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, as.scan.labelName);
  if (entry == nullptr || entry->kind != SymbolKind::kDefined) {
    RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
  } else if (entry->defMark) {
    RecordDiagnostic(as.diag, DiagnosticCode::kDuplicateDefinition);
  } else {
    entry->attrUndf = false;
    bool moved = entry->value != loc.locationCounter || entry->isAbsolute != loc.absoluteMode;
    if (!loc.absoluteMode) {
      if (SectionOf(loc, *entry) != loc.currentSection) moved = true;
    }
    if (moved) RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
    entry->defMark = true;
  }
  as.scan.hasLabel = false;
}

}  // namespace zarn
