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

void EndPass1(SourceContext& as) { as.module.ModuleEnded = true; }

void EndPass2(Pass2Parts<SectionContext> p) {
  SectionContext& as = p.context;
  Scanner& scan = as.scan;
  FlushPendingByte(as.object);
  p.pass2.LineKind = LineColumns::kBlank;
  as.module.ModuleEnded = true;
  NextToken(scan, as.diag);
  if (scan.TokenKind == Token::kName) {
    SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, scan.TokenName);
    if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRelocation);
    } else if (entry->IsAbsolute) {
      WriteTaggedField(as.object, '1', entry->Value);
    } else if (SectionOf(as.loc, *entry)->kind == SectionKind::kProgram) {
      WriteTaggedField(as.object, '2', entry->Value);
    } else {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRelocation);
    }
  } else if (scan.TokenKind != Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  }
}

void CopyPass1(SourceContext& as) { OpenCopyFile(as); }

void CopyPass2(Pass2Parts<ListingContext> p) {
  p.pass2.LineKind = LineColumns::kBlank;
  if (!OpenCopyFile(p.context))
    return;  // the statement loop lists the line and kCopyOpenError or kCopyNameMissing
  // The line is listed under the outer file's numbering before the included file's
  // numbering starts. The label is checked afterwards, like that of most directives,
  // so a label on COPY is defined on line 0 of the included file, and a diagnostic
  // for it lists the line again there.
  ListOwnLine(p.context, p.pass2, LineColumns::kBlank, p.pass2.LineValue);
  PushLineNumbering(p.pass2, p.context.line);
}

void PushLineNumbering(Pass2State& p, LineNumbering& line) {
  p.LinePrefixStack[p.PrefixDepth].LineNumber = line.LineNumber;
  if (p.PrefixDepth < kSourceSlots - 1) ++p.PrefixDepth;
  p.LinePrefixStack[p.PrefixDepth].LinePrefix = p.NextLinePrefix;
  line.LineNumber = 0;
  line.LinePrefix = p.NextLinePrefix;
  // The letter after Z is simply the next character code.
  p.NextLinePrefix = static_cast<char>(p.NextLinePrefix + 1);
}

void PopLineNumbering(Pass2State& p, LineNumbering& line) {
  // The depth never goes below 0: a COPY file left open by an END in it ends in a
  // later module, which then takes the numbering saved in entry 0 (the main
  // source's line of the last COPY there, as module starts reset only its prefix).
  if (p.PrefixDepth > 0) --p.PrefixDepth;
  line.LinePrefix = p.LinePrefixStack[p.PrefixDepth].LinePrefix;
  line.LineNumber = p.LinePrefixStack[p.PrefixDepth].LineNumber;
}

}  // namespace zarn
