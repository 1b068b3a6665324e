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
#include "tables/mnemonics.h"

namespace zarn {

namespace {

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
    if (!macros.DefinitionMode) {
      if (MnemonicIs(scan, kMacroWord)) {
        if (scan.HasLabel) {
          if (as.observer != nullptr) as.observer->macroDefined(as.view, scan.LabelName, "", 0, "");
          scan.InMacroBody = true;
          StoreDefinitionLine(as, BeginDefinition(as, scan.LabelName));
        } else {
          RecordDiagnostic(as.diag, DiagnosticCode::kNoLabel);
          macros.SkipDefinition = true;
        }
        macros.DefinitionMode = true;
      } else {
        AssembleOpenStatementPass2(as);
      }
    } else {
      // Storing the line scans it again, so the mnemonic is looked at first.
      const bool ends = MnemonicIs(scan, kEndWord);
      if (!macros.SkipDefinition) StoreDefinitionLine(as, macros.currentDefinition);
      if (ends) {
        if (!macros.SkipDefinition) EndDefinition(as.macros);
        macros.SkipDefinition = false;
        macros.DefinitionMode = false;
        scan.InMacroBody = false;
        as.diag.DiagnosticCount = 0;
      }
    }
  }

  ListStatementPass2(as);

  // Files that end together are all closed before the next line is read.
  while (SourceAtEnd(as.sources)) {
    if (!PopSource(as.sources)) {
      as.module.ModuleEnded = true;
      break;
    }
    PopLineNumbering(as);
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

void CheckLabelPass2(Pass2Context& as) {
  LocationState& loc = as.loc;
  SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, as.scan.LabelName);
  if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
    RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
  } else if (entry->DefMark) {
    RecordDiagnostic(as.diag, DiagnosticCode::kDuplicateDefinition);
  } else {
    entry->AttrUndf = false;
    bool moved = entry->Value != loc.LocationCounter || entry->IsAbsolute != loc.AbsoluteMode;
    if (!loc.AbsoluteMode) {
      SectionRecord* section = entry->Section ? entry->Section : ProgramSection(loc);
      if (section != loc.CurrentSection) moved = true;
    }
    if (moved) RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
    entry->DefMark = true;
  }
  as.scan.HasLabel = false;
}

namespace {

/// A statement whose mnemonic is not a macro; false (not found) when the name is
/// neither a directive nor an instruction. Local to this file, so that it goes into
/// the statement loop: nearly every statement comes this way.
bool AssembleStatementPass2(Pass2Context& as) {
  bool found = true;
  if (as.scan.TokenKind == Token::kBlank) {
    as.pass2.LineKind = LineColumns::kLocation;
  } else {
    MnemonicEntry* row = LookupMnemonic(as);
    if (row == as.mnemonics.NoSuchMnemonic()) {
      found = false;
    } else if (row->isDirective) {
      DirectivePass2(as, *row);
    } else {
      EncodeInstruction(as, *row);
    }
  }
  // A label on a line without a known mnemonic is still checked.
  if (as.scan.HasLabel) CheckLabelPass2(as);
  return found;
}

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

}  // namespace

void AssembleOpenStatementPass2(Pass2Context& as) {
  Scanner& scan = as.scan;
  if (scan.TokenKind == Token::kName) {
    if (MacroEntry* macro = FindMacro(as.macros, scan.TokenName)) {
      if (scan.HasLabel) CheckLabelPass2(as);
      ExpandMacroPass2(as, macro);
      return;
    }
  }
  if (!AssembleStatementPass2(as)) AssembleUnknownMnemonicPass2(as);
}

void ListStatementPass2(Pass2Context& as) {
  const bool listed = (as.pass2.ListThisLine && as.pass2.ListingOn) || as.diag.DiagnosticCount > 0;
  // Most statements (instructions, data) have listed their lines themselves.
  if (listed || as.macros.OpcodesRedefined || as.macros.MacrosRedefined) {
    ListStatementLines(as, listed);
  }
}

void PushLineNumbering(Pass2Context& as) {
  Pass2State& p = as.pass2;
  p.LinePrefixStack[p.PrefixDepth].LineNumber = as.line.LineNumber;
  if (p.PrefixDepth < kSourceSlots - 1) ++p.PrefixDepth;
  p.LinePrefixStack[p.PrefixDepth].LinePrefix = p.NextLinePrefix;
  as.line.LineNumber = 0;
  as.line.LinePrefix = p.NextLinePrefix;
  // The letter after Z is simply the next character code.
  p.NextLinePrefix = static_cast<char>(p.NextLinePrefix + 1);
}

void PopLineNumbering(Pass2Context& as) {
  Pass2State& p = as.pass2;
  // The depth never goes below 0: a COPY file left open by an END in it ends in a
  // later module, which then takes the numbering saved in entry 0 (the main
  // source's line of the last COPY there, as module starts reset only its prefix).
  if (p.PrefixDepth > 0) --p.PrefixDepth;
  as.line.LinePrefix = p.LinePrefixStack[p.PrefixDepth].LinePrefix;
  as.line.LineNumber = p.LinePrefixStack[p.PrefixDepth].LineNumber;
}

}  // namespace zarn
