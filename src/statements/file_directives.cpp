// The file and end directives of both passes. MLIB is the macro processor's own
// (MlibDirective), the same in both passes.
#include "statements/file_directives.h"

#include "sections/object_writer.h"
#include "source/diagnostics.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "statements/labels.h"
#include "statements/own_line.h"

namespace zarn {

void EndPass1(const ModuleEndParts& as) { as.module.moduleEnded = true; }

void EndPass2(const ModuleEndCheckParts& as) {
  Scanner& scan = as.scan;
  FlushPendingByte(as.object);
  as.pass2.lineKind = LineColumns::kBlank;
  as.module.moduleEnded = true;
  NextToken(scan, as.diag);
  if (scan.tokenKind == Token::kName) {
    SymbolEntry* entry = LookupSymbol(as.symbols, as.recording, false, scan.tokenName);
    if (entry == nullptr || entry->kind != SymbolKind::kDefined) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRelocation);
    } else if (entry->isAbsolute) {
      WriteTaggedField(as.object, '1', entry->value);
    } else if (SectionOf(as.loc, *entry)->kind == SectionKind::kProgram) {
      WriteTaggedField(as.object, '2', entry->value);
    } else {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRelocation);
    }
  } else if (scan.tokenKind != Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  }
}

void CopyPass2(const CopyListedParts& as) {
  as.pass2.lineKind = LineColumns::kBlank;
  // The statement loop lists the line and its kCopyOpenError or kCopyNameMissing.
  if (!OpenCopyFile(as.copy)) return;
  // The line is listed under the outer file's numbering before the included file's
  // numbering starts. The label is checked afterwards, like that of most directives,
  // so a label on COPY is defined on line 0 of the included file, and a diagnostic
  // for it lists the line again there.
  ListOwnLine(as.listed, as.pass2, LineColumns::kBlank, as.pass2.lineValue);
  PushLineNumbering(as.pass2, as.line);
}

void PushLineNumbering(Pass2State& p, LineNumbering& line) {
  p.linePrefixStack[p.prefixDepth].lineNumber = line.lineNumber;
  if (p.prefixDepth < kSourceSlots - 1) ++p.prefixDepth;
  p.linePrefixStack[p.prefixDepth].linePrefix = p.nextLinePrefix;
  line.lineNumber = 0;
  line.linePrefix = p.nextLinePrefix;
  // The letter after Z is simply the next character code.
  p.nextLinePrefix = static_cast<char>(p.nextLinePrefix + 1);
}

void PopLineNumbering(Pass2State& p, LineNumbering& line) {
  // The depth never goes below 0: a COPY file left open by an END in it ends in a
  // later module, which then takes the numbering saved in entry 0 (the main
  // source's line of the last COPY there, as module starts reset only its prefix).
  if (p.prefixDepth > 0) --p.prefixDepth;
  line.linePrefix = p.linePrefixStack[p.prefixDepth].linePrefix;
  line.lineNumber = p.linePrefixStack[p.prefixDepth].lineNumber;
}

}  // namespace zarn
