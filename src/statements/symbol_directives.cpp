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

// Fills the symbol table and the module's results from the linkage and value directives in pass 1,
// then checks the same operands against them in pass 2. Pass 1 lets clashing uses stand and only
// settles each name's kind, value and attributes; pass 2 reads those back and records what
// disagrees, so it depends on pass 1 having gone over the same statements. Both passes of EQU
// clear the scanner's label flag, so label handling that follows sees none.
const Name8 kNoIdtName = MakeName8("NO$IDT");

void Next(const SymbolParts& as) { NextToken(as.scan, as.diag); }

/// Pass 1: handles a comma-separated list of names, stopping at the first token
/// that is not a name.
template <typename Handle>
void ForEachListName(const SymbolParts& as, Handle handle) {
  Next(as);
  while (as.scan.tokenKind == Token::kName) {
    // The name is the scanner's own token buffer, passed by reference, so the handler has to
    // finish with it before the next token is read.
    handle(as.scan.tokenName);
    Next(as);
    // The comma is optional here: if it is missing, a name that follows is still taken, and pass 2
    // records the missing comma.
    if (as.scan.tokenKind == Token::kComma) Next(as);
  }
}

// DEF uses kEntry and REF or SREF kExternal; LOAD uses kSyntaxOnly, which looks up no symbol at
// all.
enum class NameListCheck { kEntry, kExternal, kSyntaxOnly };

// Pass 2's DEF, REF/SREF and LOAD: a comma-separated list of names.
void CheckNameList(const SymbolParts& as, NameListCheck check) {
  Scanner& scan = as.scan;
  NextToken(scan, as.diag);
  if (scan.tokenKind != Token::kName) RecordDiagnostic(as.diag, DiagnosticCode::kSymbolRequired);
  while (scan.tokenKind == Token::kName) {
    // The lookup uses tokenName before the scanner moves on and replaces it; the entry's kind is
    // judged afterwards. It stays null for LOAD.
    SymbolEntry* entry = nullptr;
    if (check == NameListCheck::kEntry) {
      entry = LookupSymbol(as.symbols, as.recording, true, scan.tokenName);
    } else if (check == NameListCheck::kExternal) {
      entry = LookupSymbol(as.symbols, as.recording, false, scan.tokenName);
      if (entry) entry->attrUndf = false;
    }
    NextToken(scan, as.diag);
    if (check == NameListCheck::kEntry) {
      // A name that pass 1 left external gets code 22. One that DEF entered but nothing defined is
      // still kUndefined and gets code 41.
      if (entry && entry->kind == SymbolKind::kExternal) {
        RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
      } else if (entry == nullptr || entry->kind != SymbolKind::kDefined) {
        RecordDiagnostic(as.diag, DiagnosticCode::kUndefinedSymbol);
      }
    } else if (check == NameListCheck::kExternal) {
      if (entry == nullptr || entry->kind != SymbolKind::kExternal)
        RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
    }
    // A token that is neither comma nor blank is reported but not skipped: a name there is taken
    // as the next list entry, anything else ends the loop.
    if (scan.tokenKind == Token::kComma) {
      NextToken(scan, as.diag);
    } else if (scan.tokenKind != Token::kBlank) {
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
  if (!as.scan.hasLabel) return;
  SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, as.scan.labelName);
  if (entry == nullptr) {
    entry = NewSymbol(as.symbols, as.scan.labelName);
    entry->kind = SymbolKind::kDefined;
    InsertSymbol(as.symbols, as.diag, entry);
  } else if (entry->kind == SymbolKind::kUndefined) {
    // An earlier DEF entered the name as undefined; EQU completes that entry, and the marks DEF
    // set on it remain. An external entry is left untouched, which pass 2 reports as an invalid
    // expression.
    entry->kind = SymbolKind::kDefined;
  }
  // A name defined on the command line keeps its value; pass 2 reports the EQU.
  if (entry->kind == SymbolKind::kDefined && !entry->predefined) {
    const bool absolute = value.reloc == RelocKind::kAbsolute;
    // Only 16 bits are kept, so isUnsigned remembers the sign: -1 and 65535 both store 65535, with
    // isUnsigned false for the first and true for the second. A later EQU of the same name
    // overwrites the earlier value.
    entry->value = static_cast<std::uint16_t>(value.value);
    entry->isUnsigned = value.value >= 0;
    entry->isAbsolute = absolute;
    entry->attrUndf = false;
    entry->attrRel = !absolute;
    if (absolute) {
      // The meaning of base depends on the relocation kind: a flag for an absolute value, a
      // section id for a relocatable one.
      entry->regClass = value.base == 1 ? 1 : 0;
    } else if (value.reloc == RelocKind::kRelocatable) {
      entry->section = FindSectionById(as.loc, value.base);
    } else {
      // An external value has no section; it counts as the program section.
      entry->section = nullptr;
    }
  }
  // EQU consumes the label: it is not defined again at the location counter.
  as.scan.hasLabel = false;
}

void EquPass2(const SymbolCheckParts& as) {
  Scanner& scan = as.scan;
  ExprResult& value = as.pass2.lineValue;
  // The value lives in the pass state that the listing line draws on, so it is reset first;
  // otherwise an EQU without a label or operand would keep an earlier result.
  value = ExprResult{};
  as.pass2.lineKind = LineColumns::kValue;
  if (!scan.hasLabel) {
    RecordDiagnostic(as.diag, DiagnosticCode::kLabelRequired);
    return;
  }
  NextToken(scan, as.diag);
  if (scan.tokenKind == Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOperandMissing);
  } else {
    EvaluateExpression(as.expression, value);
    // Accepts whatever fits 16 bits, signed or unsigned: -32768 and 65535 pass, 65536 gives code
    // 21. An out-of-range value is not compared with the symbol.
    if (value.value < -32768 || value.value > 65535) {
      RecordDiagnostic(as.diag, DiagnosticCode::kValueTruncated);
    } else if (!value.known) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    } else {
      SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, scan.labelName);
      if (entry) entry->attrUndf = false;
      if (entry == nullptr || entry->kind != SymbolKind::kDefined) {
        RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
      } else if (entry->predefined) {
        // The command line defined it first.
        RecordDiagnostic(as.diag, DiagnosticCode::kDuplicateDefinition);
      } else {
        const bool absolute = value.reloc == RelocKind::kAbsolute;
        // Both sides are compared as 16-bit patterns, so -1 now matches a stored 65535. With A EQU
        // 1 followed by A EQU 2, pass 1 ends with 2, so the first line is the one that conflicts
        // here.
        if (static_cast<std::int16_t>(value.value) != static_cast<std::int16_t>(entry->value) ||
            entry->isAbsolute != absolute) {
          RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
        } else if (absolute) {
          entry->regClass = value.base == 1 ? 1 : 0;  // the port flag, never a section id
        } else if (SectionOf(as.loc, *entry) != FindSectionById(as.loc, value.base)) {
          RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
        }
        // Set even after a conflict, but not for a name from the command line.
        entry->defMark = true;
      }
    }
    CheckFieldEnd(as.scan, as.diag);
  }
  scan.hasLabel = false;
}

void DefPass1(const SymbolParts& as) {
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, name);
    if (entry == nullptr) {
      entry = NewSymbol(as.symbols, name);
      // The name waits as undefined until a label or EQU defines it. If nothing does, pass 2 finds
      // this kind and reports it.
      entry->kind = SymbolKind::kUndefined;
      entry->defMark = true;
      entry->attrDef = true;
      entry->attrUndf = true;
      InsertSymbol(as.symbols, as.diag, entry);
    } else if (entry->kind == SymbolKind::kDefined) {
      entry->defMark = true;
      entry->attrDef = true;
    }
  });
}

void RefPass1(const SymbolParts& as, DirectiveCode code) {
  const bool secondary = code == DirectiveCode::kSREF;
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, name);
    if (entry == nullptr) {
      entry = NewSymbol(as.symbols, name);
      entry->kind = SymbolKind::kExternal;
      InsertSymbol(as.symbols, as.diag, entry);
    } else if (entry->kind == SymbolKind::kUndefined) {
      // REF wins over an earlier DEF that has no definition yet, so pass 2 reports the clash at
      // the DEF.
      entry->kind = SymbolKind::kExternal;
    }
    // Leaves only the handler, so the remaining names of the list are still processed.
    if (entry->kind != SymbolKind::kExternal) return;  // pass 2 reports REF of a defined name
    entry->attrRef = true;
    entry->attrUndf = false;
    // The last directive to list a name decides: REF A followed by SREF A leaves it secondary.
    entry->isSecondary = secondary;
    entry->externalNumber = 0;
  });
}

void DefPass2(const SymbolCheckParts& as) {
  CheckNameList(as, NameListCheck::kEntry);
  as.pass2.lineKind = LineColumns::kBlank;
}

void RefPass2(const SymbolCheckParts& as) {
  CheckNameList(as, NameListCheck::kExternal);
  as.pass2.lineKind = LineColumns::kBlank;
}

void LoadPass1(const SymbolParts& as) {
  auto& list = as.module.loadList;
  // Each name goes to the front, so the list ends up in reverse source order: LOAD A,B gives B, A.
  ForEachListName(as, [&](const Name6& name) { list.insert(list.begin(), name); });
}

void LoadPass2(const SymbolParts& as) { CheckNameList(as, NameListCheck::kSyntaxOnly); }

void IdtPass1(const SymbolParts& as) {
  Name8 name;
  // The string is read for every IDT, but it is kept only while the module name still equals the
  // placeholder.
  ReadQuotedString(as.scan, as.diag, name.data(), static_cast<int>(name.size()));
  // The first IDT of a module wins.
  if (as.module.moduleName == kNoIdtName) as.module.moduleName = name;
}

void IdtPass2(const SymbolCheckParts& as) {
  // The module name was settled by pass 1; only the syntax is checked here.
  char name[8];
  ReadQuotedString(as.scan, as.diag, name, 8);
  // Trailing text is recorded only if no diagnostic has been counted, so a badly quoted string
  // does not also draw this warning.
  if (as.diag.diagnosticCount == 0 && as.scan.currentChar != ' ')
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  as.pass2.lineKind = LineColumns::kBlank;
}

}  // namespace zarn
