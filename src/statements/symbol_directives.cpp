// The symbol and linkage directives of both passes. Pass 1's checks are silent
// (recording is off); pass 2 repeats and reports them.
#include "statements/symbol_directives.h"

#include <cstdint>

#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/location.h"
#include "source/scanner.h"
#include "source/symbols.h"
#include "statements/field_end.h"
#include "statements/labels.h"

namespace zarn {

namespace {

const Name8 kNoIdtName = MakeName8("NO$IDT");

void Next(const SymbolParts& as) { NextToken(as.scan, as.diag); }

/// Pass 1: handles a comma-separated list of names, stopping at the first token
/// that is not a name.
template <typename Handle>
void ForEachListName(const SymbolParts& as, Handle handle) {
  Next(as);
  while (as.scan.TokenKind == Token::kName) {
    handle(as.scan.TokenName);
    Next(as);
    if (as.scan.TokenKind == Token::kComma) Next(as);
  }
}

enum class NameListCheck { kEntry, kExternal, kSyntaxOnly };

// Pass 2's DEF, REF/SREF and LOAD: a comma-separated list of names.
void CheckNameList(const SymbolParts& as, NameListCheck check) {
  Scanner& scan = as.scan;
  NextToken(scan, as.diag);
  if (scan.TokenKind != Token::kName) RecordDiagnostic(as.diag, DiagnosticCode::kSymbolRequired);
  while (scan.TokenKind == Token::kName) {
    SymbolEntry* entry = nullptr;
    if (check == NameListCheck::kEntry) {
      entry = LookupSymbol(as.symbols, as.recording, true, scan.TokenName);
    } else if (check == NameListCheck::kExternal) {
      entry = LookupSymbol(as.symbols, as.recording, false, scan.TokenName);
      if (entry) entry->AttrUndf = false;
    }
    NextToken(scan, as.diag);
    if (check == NameListCheck::kEntry) {
      if (entry && entry->Kind == SymbolKind::kExternal) {
        RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
      } else if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
        RecordDiagnostic(as.diag, DiagnosticCode::kUndefinedSymbol);
      }
    } else if (check == NameListCheck::kExternal) {
      if (entry == nullptr || entry->Kind != SymbolKind::kExternal)
        RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
    }
    if (scan.TokenKind == Token::kComma) {
      NextToken(scan, as.diag);
    } else if (scan.TokenKind != Token::kBlank) {
      RecordDiagnostic(as.diag, DiagnosticCode::kCommaMissing);
    }
  }
  CheckFieldEnd(as.scan, as.diag);
}

}  // namespace

void EquPass1(const SymbolParts& as) {
  Next(as);
  ExprResult value;
  EvaluateExpression(as.expression, value);
  if (!as.scan.HasLabel) return;
  SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, as.scan.LabelName);
  if (entry == nullptr) {
    entry = NewSymbol(as.symbols, as.scan.LabelName);
    entry->Kind = SymbolKind::kDefined;
    InsertSymbol(as.symbols, as.diag, entry);
  } else if (entry->Kind == SymbolKind::kUndefined) {
    entry->Kind = SymbolKind::kDefined;
  }
  // A name defined on the command line keeps its value; pass 2 reports the EQU.
  if (entry->Kind == SymbolKind::kDefined && !entry->Predefined) {
    const bool absolute = value.Reloc == RelocKind::kAbsolute;
    entry->Value = static_cast<std::uint16_t>(value.Value);
    entry->IsUnsigned = value.Value >= 0;
    entry->IsAbsolute = absolute;
    entry->AttrUndf = false;
    entry->AttrRel = !absolute;
    if (absolute) {
      entry->RegClass = value.Base == 1 ? 1 : 0;
    } else if (value.Reloc == RelocKind::kRelocatable) {
      entry->Section = FindSectionById(as.loc, value.Base);
    } else {
      // An external value has no section; it counts as the program section.
      entry->Section = nullptr;
    }
  }
  // EQU consumes the label: it is not defined again at the location counter.
  as.scan.HasLabel = false;
}

void EquPass2(const SymbolCheckParts& as) {
  Scanner& scan = as.scan;
  ExprResult& value = as.pass2.LineValue;
  value = ExprResult{};
  as.pass2.LineKind = LineColumns::kValue;
  if (!scan.HasLabel) {
    RecordDiagnostic(as.diag, DiagnosticCode::kLabelRequired);
    return;
  }
  NextToken(scan, as.diag);
  if (scan.TokenKind == Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOperandMissing);
  } else {
    EvaluateExpression(as.expression, value);
    if (value.Value < -32768 || value.Value > 65535) {
      RecordDiagnostic(as.diag, DiagnosticCode::kValueTruncated);
    } else if (!value.Known) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    } else {
      SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, scan.LabelName);
      if (entry) entry->AttrUndf = false;
      if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
        RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
      } else if (entry->Predefined) {
        // The command line defined it first.
        RecordDiagnostic(as.diag, DiagnosticCode::kDuplicateDefinition);
      } else {
        const bool absolute = value.Reloc == RelocKind::kAbsolute;
        if (static_cast<std::int16_t>(value.Value) != static_cast<std::int16_t>(entry->Value) ||
            entry->IsAbsolute != absolute) {
          RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
        } else if (absolute) {
          entry->RegClass = value.Base == 1 ? 1 : 0;  // the port flag, never a section id
        } else if (SectionOf(as.loc, *entry) != FindSectionById(as.loc, value.Base)) {
          RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
        }
        entry->DefMark = true;
      }
    }
    CheckFieldEnd(as.scan, as.diag);
  }
  scan.HasLabel = false;
}

void DefPass1(const SymbolParts& as) {
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, name);
    if (entry == nullptr) {
      entry = NewSymbol(as.symbols, name);
      entry->Kind = SymbolKind::kUndefined;
      entry->DefMark = true;
      entry->AttrDef = true;
      entry->AttrUndf = true;
      InsertSymbol(as.symbols, as.diag, entry);
    } else if (entry->Kind == SymbolKind::kDefined) {
      entry->DefMark = true;
      entry->AttrDef = true;
    }
  });
}

void RefPass1(const SymbolParts& as, DirectiveCode code) {
  const bool secondary = code == DirectiveCode::kSREF;
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, name);
    if (entry == nullptr) {
      entry = NewSymbol(as.symbols, name);
      entry->Kind = SymbolKind::kExternal;
      InsertSymbol(as.symbols, as.diag, entry);
    } else if (entry->Kind == SymbolKind::kUndefined) {
      entry->Kind = SymbolKind::kExternal;
    }
    if (entry->Kind != SymbolKind::kExternal) return;  // pass 2 reports REF of a defined name
    entry->AttrRef = true;
    entry->AttrUndf = false;
    entry->IsSecondary = secondary;
    entry->ExternalNumber = 0;
  });
}

void DefPass2(const SymbolCheckParts& as) {
  CheckNameList(as, NameListCheck::kEntry);
  as.pass2.LineKind = LineColumns::kBlank;
}

void RefPass2(const SymbolCheckParts& as) {
  CheckNameList(as, NameListCheck::kExternal);
  as.pass2.LineKind = LineColumns::kBlank;
}

void LoadPass1(const SymbolParts& as) {
  auto& list = as.module.LoadList;
  ForEachListName(as, [&](const Name6& name) { list.insert(list.begin(), name); });
}

void LoadPass2(const SymbolParts& as) { CheckNameList(as, NameListCheck::kSyntaxOnly); }

void IdtPass1(const SymbolParts& as) {
  Name8 name;
  ReadQuotedString(as.scan, as.diag, name.data(), static_cast<int>(name.size()));
  // The first IDT of a module wins.
  if (as.module.ModuleName == kNoIdtName) as.module.ModuleName = name;
}

void IdtPass2(const SymbolCheckParts& as) {
  // The module name was settled by pass 1; only the syntax is checked here.
  char name[8];
  ReadQuotedString(as.scan, as.diag, name, 8);
  if (as.diag.DiagnosticCount == 0 && as.scan.CurrentChar != ' ')
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  as.pass2.LineKind = LineColumns::kBlank;
}

}  // namespace zarn
