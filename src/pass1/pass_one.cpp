// Pass 1: reads the whole source once, module by module, sizing every statement and
// giving every label its value. It lists nothing and records no diagnostics.
#include "pass1/pass_one.h"

#include "macro/macro.h"
#include "pass1/intermediate_file.h"
#include "pass1/pass1_run.h"
#include "sections/sections.h"
#include "source/diagnostics.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "statements/directive_table.h"
#include "statements/instruction_forms.h"
#include "statements/labels.h"
#include "statements/size_check.h"
#include "statements/statement_head.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

/// Pops every COPY file that has ended; the end of the main source ends the module.
void PopEndedFiles(const Pass1Run& as) {
  while (SourceAtEnd(as.sources)) {
    if (!PopSource(as.sources)) {
      as.module.moduleEnded = true;
      return;
    }
  }
}

/// Pass 1 expands a call by sizing each generated statement and moving the location
/// by its bytes; nothing is listed.
class Pass1Expansion final : public ExpansionSteps {
 public:
  explicit Pass1Expansion(const Pass1Run& as) : as_(as) {}
  void BeginCall() override {}
  void BeginLine() override { as_.loc.statementSize = 0; }
  void NotListable() override {}
  void StartStatement() override { as_.loc.statementSize = 0; }
  void AssembleStatement() override { AssembleOpenStatementPass1(as_); }
  void EndLine() override { AdvanceLocation(as_.loc, as_.loc.statementSize); }
  void EndCall() override { as_.loc.statementSize = 0; }  // every line was counted already

 private:
  const Pass1Run& as_;
};

void ExpandWithLabel(const Pass1Run& as, MacroEntry* entry) {
  DefineLabel(as);
  Pass1Expansion steps(as);
  ExpandMacro(as, steps, entry);
  // The expansion has added the bytes of its lines itself.
  as.loc.statementSize = 0;
}

/// The statement's mnemonic is neither a macro nor a row of the table: perhaps a
/// macro of a library. The label is defined already, and nothing has moved the
/// scanner off the token.
[[gnu::noinline]] void AssembleUnknownMnemonicPass1(const Pass1Run& as) {
  if (as.scan.tokenKind != Token::kName) return;
  const Name6 mnemonic = as.scan.tokenName;
  if (MacroEntry* entry = LoadLibraryMacro(as, mnemonic)) ExpandWithLabel(as, entry);
}

/// A statement outside a definition, by its head. The label takes the location the
/// handler left: the first byte of an instruction or BSS block, the byte after a BES
/// block. Local to this file, so that it goes into the statement loop: nearly every
/// statement comes this way.
void AssembleOpenStatement(const Pass1Run& as, const StatementHead& head) {
  switch (head.kind) {
    case HeadKind::kMacroCall:
      ExpandWithLabel(as, head.macro);
      return;
    case HeadKind::kInstruction:
      SizeInstruction(as, *head.row);
      break;
    case HeadKind::kDirective:
      DirectivePass1(as, *head.row);
      break;
    default:
      break;
  }
  DefineLabel(as);
  if (head.kind == HeadKind::kUnknown) AssembleUnknownMnemonicPass1(as);
}

/// One source line whose head has been parsed, in whatever definition state the
/// loop is in. Definition lines never define labels or add bytes; a definition
/// without a name is skipped whole.
void HandleSourceStatement(const Pass1Run& as) {
  const StatementHead head = ClassifySourceHead(as.macros, as.mnemonics, as.scan);
  switch (head.kind) {
    case HeadKind::kDefinitionStart:
      BeginSourceDefinition(as);
      break;
    case HeadKind::kUnnamedDefinition:
      SkipSourceDefinition(as.macros);
      break;
    case HeadKind::kDefinitionLine:
    case HeadKind::kDefinitionEnd:
      TakeDefinitionLine(as, head.kind);
      break;
    default:
      AssembleOpenStatement(as, head);
      break;
  }
}

}  // namespace

void StartModule(const Pass1Run& as) {
  StartModule(as.module, 1);
  StartModule(as.loc);
  ClearSections(as.loc);  // every module starts with its own program section
  SelectSection(as, kBlankName6, SectionKind::kProgram);
  as.scan.collapseBlanks = true;
  StartModule(as.macros, 1);
  StartSizeCheckModule(as.sizeCheck, 1);
  // The labels of earlier modules stay in the table; -D names are entered again.
  EnterPredefinedSymbols(as.symbols, as.predefined, as.pass);
}

void SizeInstruction(const Pass1Run& as, const MnemonicEntry& row) {
  // The forms pass 2 encodes with, read only as far as the length needs: an operand
  // that is only counted is never evaluated, so a macro-time reference in it does
  // nothing here.
  InstructionBytes in;
  ReadInstruction(as.operands, row, in, OperandReading::kSizeOnly);
  as.loc.statementSize = in.ReservedBytes();
  NoteReservedSize(as.sizeCheck, as.scan, row.name, in.ReservedBytes(), in.registerValues);
}

void AssembleOpenStatementPass1(const Pass1Run& as) {
  AssembleOpenStatement(as, ClassifyOpenHead(as.macros, as.mnemonics, as.scan));
}

[[gnu::noinline]] void PassOne(const Pass1Run& as) {
  as.pass = 1;
  as.diag.recordingOn = false;
  as.module.tempFileInUse = false;
  // The loop's own parts, held here rather than read through `as` at every use.
  SourceStack& sources = as.sources;
  Scanner& scan = as.scan;
  LocationState& loc = as.loc;
  const ModuleState& module = as.module;
  while (!SourceAtEnd(sources)) {
    StartModule(as);
    while (!module.moduleEnded) {
      ReadSourceLine(sources, scan);
      NextChar(scan);
      loc.statementSize = 0;
      // Comment lines are skipped, also inside a definition (they are not stored).
      if (scan.currentChar != '*') {
        ParseStatementHead(scan, as.diag);
        HandleSourceStatement(as);
      }
      AdvanceLocation(loc, loc.statementSize);
      PopEndedFiles(as);
    }
    ClearLibraryList(as.macros);
    WriteModuleRecords(as);
  }
}

}  // namespace zarn
