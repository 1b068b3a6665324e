// Pass 2: the module loop, the statement loop, label checks and the listing step.
#include "pass2/pass_two.h"

#include <cstring>

#include "listing/listing.h"
#include "macro/macro.h"
#include "pass1/intermediate_file.h"
#include "pass2/encoder.h"
#include "pass2/end_report.h"
#include "pass2/pass2_run.h"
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

void AssembleOpenStatement(const Pass2Run& as, const StatementHead& head);

/// One line of the main source or a COPY file, from reading to listing.
[[gnu::always_inline]] inline void ProcessSourceLine(const Pass2Run& as) {
  Scanner& scan = as.scan;
  MacroState& macros = as.macros;
  ReadSourceLine(as.sources, as.scan);
  NextChar(scan);
  ++as.line.lineNumber;
  if (as.observer != nullptr) as.observer->StatementRead(as.view, false);
  macros.opcodesRedefined = false;
  macros.macrosRedefined = false;
  as.pass2.listThisLine = true;
  as.pass2.lineKind = LineColumns::kBlank;

  if (scan.lineBuffer[1] != '*') {
    ParseStatementHead(scan, as.diag);
    // Storing a line scans it again, so the head is classified first.
    const StatementHead head = ClassifySourceHead(macros, as.mnemonics, scan);
    switch (head.kind) {
      case HeadKind::kDefinitionStart:
        if (as.observer != nullptr) as.observer->MacroDefined(as.view, scan.labelName, "", 0, "");
        scan.inMacroBody = true;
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
        scan.inMacroBody = false;
        as.diag.diagnosticCount = 0;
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
      as.module.moduleEnded = true;
      break;
    }
    PopLineNumbering(as.pass2, as.line);
  }
}

}  // namespace

bool RunPass2(const Pass2Run& as) {
  as.pass = 2;
  // A source gone or replaced by something unreadable since pass 1 ends the run.
  if (!ReopenMainSource(as)) return false;
  if (as.module.tempFileInUse) as.temp.readPos = 0;
  as.diag.recordingOn = true;
  as.diag.diagnosticCount = 0;
  as.listing.pageNumber = 0;
  as.scan.collapseBlanks = true;

  while (!SourceAtEnd(as.sources)) {
    StartModulePass2(as);
    while (!as.module.moduleEnded) ProcessSourceLine(as);
    ClearLibraryList(as.macros);
    EndModulePass2(as);
  }
  return true;
}

void StartModulePass2(const Pass2Run& as) {
  StartModule(as.object);
  StartModule(as.loc);
  StartModule(as.module, 2);
  as.diag.diagnosticCount = 0;
  StartSizeCheckModule(as.sizeCheck, 2);

  if (as.module.tempFileInUse) ReadIntermediateFile(as);
  // Pass 2 can meet a module pass 1 did not record (a macro that ends the module in
  // one pass only, a source changed in between): it starts with a new program section.
  if (ProgramSection(as.loc) == nullptr) SelectSection(as, kBlankName6, SectionKind::kProgram);

  as.loc.currentSection = ProgramSection(as.loc);
  as.loc.locationCounter = 0;

  ReadRunClock(as.host, as.module);
  StartModule(as.listing);
  StartModule(as.pass2, as.module);  // after the scratch file gave the options
  as.line = LineNumbering{};
  StartModule(as.macros, 2);
  as.scan.inMacroBody = false;

  WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  // After the header, which exports (and unmarks) the DEF symbols of pass 1.
  EnterPredefinedSymbols(as.symbols, as.predefined, as.pass);
}

namespace {

/// Pass 2 lists the call line, numbers the generated lines from 1 within the call's
/// prefix, and assembles and lists each of them like a source line.
class Pass2Expansion final : public ExpansionSteps {
 public:
  explicit Pass2Expansion(const Pass2Run& as) : as_(as) {}
  void BeginCall() override {
    if (as_.pass2.listingOn) ListLine(as_, true, as_.pass2.lineKind, as_.pass2.lineValue);
    savedLineNumber_ = as_.line.lineNumber;
    as_.line.lineNumber = 0;
    if (as_.observer != nullptr) as_.observer->CallBegun(as_.view);
  }
  void BeginLine() override {
    as_.pass2.listThisLine = true;
    as_.pass2.lineKind = LineColumns::kBlank;
    as_.macros.opcodesRedefined = false;
    as_.macros.macrosRedefined = false;
  }
  void NotListable() override { as_.pass2.listThisLine = false; }
  void StartStatement() override {
    ++as_.line.lineNumber;
    if (as_.observer != nullptr) as_.observer->StatementRead(as_.view, true);
  }
  void AssembleStatement() override { AssembleOpenStatementPass2(as_); }
  void EndLine() override { ListStatementPass2(as_); }
  void EndCall() override {
    if (as_.observer != nullptr) as_.observer->CallEnded(as_.view);
    as_.line.lineNumber = savedLineNumber_;
    // The call line was listed before its expansion.
    as_.pass2.listThisLine = false;
  }

 private:
  const Pass2Run& as_;
  int savedLineNumber_ = 0;
};

void ExpandMacroPass2(const Pass2Run& as, MacroEntry* macro) {
  Pass2Expansion steps(as);
  ExpandMacro(as, steps, macro);
}

/// The statement's mnemonic is neither a macro nor a row of the table: a macro of a
/// library, else an invalid opcode. Nothing has moved the scanner off the token.
[[gnu::noinline]] void AssembleUnknownMnemonicPass2(const Pass2Run& as) {
  if (as.scan.tokenKind == Token::kName) {
    const Name6 mnemonic = as.scan.tokenName;
    if (MacroEntry* macro = LoadLibraryMacro(as, mnemonic)) {
      ExpandMacroPass2(as, macro);
      return;
    }
  }
  RecordDiagnostic(as.diag, DiagnosticCode::kInvalidOpcode);
}

/// The listed line and the notices of a statement that has something to list.
[[gnu::noinline]] void ListStatementLines(const Pass2Run& as, bool listed) {
  if (listed) ListLine(as.listed, true, as.pass2.lineKind, as.pass2.lineValue);
  if (as.listing.file) {
    // The library notices are not counted on the page.
    if (as.macros.opcodesRedefined) {
      as.listing.file->Write(" *********  OPCODES RE-DEFINED");
      as.listing.file->EndLine();
    }
    if (as.macros.macrosRedefined) {
      as.listing.file->Write(" *********  MACROS RE-DEFINED");
      as.listing.file->EndLine();
    }
  }
  if (as.diag.diagnosticCount > 0) ListDiagnostics(as);
}

/// A statement outside a definition, by its head; a label is checked even on a line
/// without a known mnemonic.
[[gnu::always_inline]] inline void AssembleOpenStatement(const Pass2Run& as,
                                                         const StatementHead& head) {
  switch (head.kind) {
    case HeadKind::kMacroCall:
      if (as.scan.hasLabel) CheckLabelPass2(as);
      ExpandMacroPass2(as, head.macro);
      return;
    case HeadKind::kInstruction:
      EncodeInstruction(as, *head.row);
      break;
    case HeadKind::kDirective:
      DirectivePass2(as, *head.row);
      break;
    case HeadKind::kLabelOnly:
      as.pass2.lineKind = LineColumns::kLocation;
      break;
    default:
      break;
  }
  if (as.scan.hasLabel) CheckLabelPass2(as);
  if (head.kind == HeadKind::kUnknown) AssembleUnknownMnemonicPass2(as);
}

}  // namespace

void AssembleOpenStatementPass2(const Pass2Run& as) {
  AssembleOpenStatement(as, ClassifyOpenHead(as.macros, as.mnemonics, as.scan));
}

void ListStatementPass2(const Pass2Run& as) {
  const bool listed = (as.pass2.listThisLine && as.pass2.listingOn) || as.diag.diagnosticCount > 0;
  // Most statements (instructions, data) have listed their lines themselves.
  if (listed || as.macros.opcodesRedefined || as.macros.macrosRedefined) {
    ListStatementLines(as, listed);
  }
}

}  // namespace zarn
