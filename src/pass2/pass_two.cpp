// Pass 2: the module loop, the statement loop, label checks and the listing step.
#include "pass2/pass_two.h"

#include <cstring>

#include "listing/listing.h"
#include "macro/macro.h"
#include "pass1/intermediate_file.h"
#include "pass2/encoder.h"
#include "pass2/end_report.h"
#include "pass2/pass2_context.h"
#include "sections/object_writer.h"
#include "sections/sections.h"
#include "source/diagnostics.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "statements/directive_table.h"
#include "statements/file_directives.h"
#include "statements/labels.h"
#include "statements/size_check.h"
#include "statements/statement_head.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

void AssembleOpenStatement(Pass2Context& as, const StatementHead& head);

/// One line of the main source or a COPY file, from reading to listing.
void ProcessSourceLine(Pass2Context& as) {
  Scanner& scan = as.scan;
  MacroState& macros = as.macros;
  ReadSourceLine(as.sources, as.scan);
  NextChar(scan);
  ++as.line.LineNumber;
  if (as.observer != nullptr) as.observer->statementRead(as.view, false);
  macros.OpcodesRedefined = false;
  macros.MacrosRedefined = false;
  as.pass2.ListThisLine = true;
  as.pass2.LineKind = LineColumns::kBlank;

  if (scan.LineBuffer[1] != '*') {
    ParseStatementHead(scan, as.diag);
    // Storing a line scans it again, so the head is classified first.
    const StatementHead head = ClassifySourceHead(macros, as.mnemonics, scan);
    switch (head.kind) {
      case HeadKind::kDefinitionStart:
        if (as.observer != nullptr) as.observer->macroDefined(as.view, scan.LabelName, "", 0, "");
        scan.InMacroBody = true;
        BeginSourceDefinition(as);
        break;
      case HeadKind::kUnnamedDefinition:
        RecordDiagnostic(as.diag, DiagnosticCode::kNoLabel);
        SkipSourceDefinition(macros);
        break;
      case HeadKind::kDefinitionLine:
        TakeDefinitionLine(as, head.kind);
        break;
      case HeadKind::kDefinitionEnd:
        TakeDefinitionLine(as, head.kind);
        scan.InMacroBody = false;
        as.diag.DiagnosticCount = 0;
        break;
      default:
        AssembleOpenStatement(as, head);
        break;
    }
  }

  ListStatementPass2(as);

  // Files that end together are all closed before the next line is read.
  while (SourceAtEnd(as.sources)) {
    if (!PopSource(as.sources)) {
      as.module.ModuleEnded = true;
      break;
    }
    PopLineNumbering(as.pass2, as.line);
  }
}

}  // namespace

bool RunPass2(Pass2Context& as) {
  as.Pass = 2;
  // A source gone or replaced by something unreadable since pass 1 ends the run.
  if (!ReopenMainSource(as)) return false;
  if (as.module.TempFileInUse) as.temp.readPos = 0;
  as.diag.RecordingOn = true;
  as.diag.DiagnosticCount = 0;
  as.listing.PageNumber = 0;
  as.scan.CollapseBlanks = true;

  while (!SourceAtEnd(as.sources)) {
    StartModulePass2(as);
    while (!as.module.ModuleEnded) ProcessSourceLine(as);
    ClearLibraryList(as.macros);
    EndModulePass2(as);
  }
  return true;
}

void StartModulePass2(Pass2Context& as) {
  StartModule(as.object);
  StartModule(as.loc);
  StartModule(as.module, 2);
  as.diag.DiagnosticCount = 0;
  StartSizeCheckModule(as.sizeCheck, 2);

  if (as.module.TempFileInUse) ReadIntermediateFile(as);
  // Pass 2 can meet a module pass 1 did not record (a macro that ends the module in
  // one pass only, a source changed in between): it starts with a new program section.
  if (ProgramSection(as.loc) == nullptr) SelectSection(as, kBlankName6, SectionKind::kProgram);

  as.loc.CurrentSection = ProgramSection(as.loc);
  as.loc.LocationCounter = 0;

  ReadRunClock(as.host, as.module);
  StartModule(as.listing);
  StartModule(as.pass2, as.module);  // after the scratch file gave the options
  as.line = LineNumbering{};
  StartModule(as.macros, 2);
  as.scan.InMacroBody = false;

  WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  // After the header, which exports (and unmarks) the DEF symbols of pass 1.
  EnterPredefinedSymbols(as.symbols, as.predefined, as.Pass);
}

namespace {

/// Pass 2 lists the call line, numbers the generated lines from 1 within the call's
/// prefix, and assembles and lists each of them like a source line.
class Pass2Expansion final : public ExpansionSteps {
 public:
  explicit Pass2Expansion(Pass2Context& as) : as_(as) {}
  void BeginCall() override {
    if (as_.pass2.ListingOn) ListLine(as_, true, as_.pass2.LineKind, as_.pass2.LineValue);
    savedLineNumber_ = as_.line.LineNumber;
    as_.line.LineNumber = 0;
    if (as_.observer != nullptr) as_.observer->callBegun(as_.view);
  }
  void BeginLine() override {
    as_.pass2.ListThisLine = true;
    as_.pass2.LineKind = LineColumns::kBlank;
    as_.macros.OpcodesRedefined = false;
    as_.macros.MacrosRedefined = false;
  }
  void NotListable() override { as_.pass2.ListThisLine = false; }
  void StartStatement() override {
    ++as_.line.LineNumber;
    if (as_.observer != nullptr) as_.observer->statementRead(as_.view, true);
  }
  void AssembleStatement() override { AssembleOpenStatementPass2(as_); }
  void EndLine() override { ListStatementPass2(as_); }
  void EndCall() override {
    if (as_.observer != nullptr) as_.observer->callEnded(as_.view);
    as_.line.LineNumber = savedLineNumber_;
    // The call line was listed before its expansion.
    as_.pass2.ListThisLine = false;
  }

 private:
  Pass2Context& as_;
  int savedLineNumber_ = 0;
};

void ExpandMacroPass2(Pass2Context& as, MacroEntry* macro) {
  Pass2Expansion steps(as);
  ExpandMacro(as, steps, macro);
}

/// The statement's mnemonic is neither a macro nor a row of the table: a macro of a
/// library, else an invalid opcode. Nothing has moved the scanner off the token.
[[gnu::noinline]] void AssembleUnknownMnemonicPass2(Pass2Context& as) {
  if (as.scan.TokenKind == Token::kName) {
    const Name6 mnemonic = as.scan.TokenName;
    if (MacroEntry* macro = LoadLibraryMacro(as, mnemonic)) {
      ExpandMacroPass2(as, macro);
      return;
    }
  }
  RecordDiagnostic(as.diag, DiagnosticCode::kInvalidOpcode);
}

/// The listed line and the notices of a statement that has something to list.
[[gnu::noinline]] void ListStatementLines(Pass2Context& as, bool listed) {
  if (listed) ListLine(as, true, as.pass2.LineKind, as.pass2.LineValue);
  if (as.listing.file) {
    // The library notices are not counted on the page.
    if (as.macros.OpcodesRedefined) {
      as.listing.file->write(" *********  OPCODES RE-DEFINED");
      as.listing.file->endLine();
    }
    if (as.macros.MacrosRedefined) {
      as.listing.file->write(" *********  MACROS RE-DEFINED");
      as.listing.file->endLine();
    }
  }
  if (as.diag.DiagnosticCount > 0) ListDiagnostics(as);
}

/// A statement outside a definition, by its head; a label is checked even on a line
/// without a known mnemonic. Local to this file, so that it goes into the statement
/// loop: nearly every statement comes this way.
void AssembleOpenStatement(Pass2Context& as, const StatementHead& head) {
  switch (head.kind) {
    case HeadKind::kMacroCall:
      if (as.scan.HasLabel) CheckLabelPass2(as);
      ExpandMacroPass2(as, head.macro);
      return;
    case HeadKind::kInstruction:
      EncodeInstruction(as, *head.row);
      break;
    case HeadKind::kDirective:
      DirectivePass2(as, *head.row);
      break;
    case HeadKind::kLabelOnly:
      as.pass2.LineKind = LineColumns::kLocation;
      break;
    default:
      break;
  }
  if (as.scan.HasLabel) CheckLabelPass2(as);
  if (head.kind == HeadKind::kUnknown) AssembleUnknownMnemonicPass2(as);
}

}  // namespace

void AssembleOpenStatementPass2(Pass2Context& as) {
  AssembleOpenStatement(as, ClassifyOpenHead(as.macros, as.mnemonics, as.scan));
}

void ListStatementPass2(Pass2Context& as) {
  const bool listed = (as.pass2.ListThisLine && as.pass2.ListingOn) || as.diag.DiagnosticCount > 0;
  // Most statements (instructions, data) have listed their lines themselves.
  if (listed || as.macros.OpcodesRedefined || as.macros.MacrosRedefined) {
    ListStatementLines(as, listed);
  }
}

}  // namespace zarn
