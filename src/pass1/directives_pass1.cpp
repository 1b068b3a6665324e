// Pass 1's side of each statement: labels, instruction sizes and the directives.
// Every check here is silent (recording is off); pass 2 repeats and reports it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "macro/macro.h"
#include "pass1/pass1_context.h"
#include "pass1/pass_one.h"
#include "sections/sections.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

const Name6 kBlankCommonName = MakeName6("$BLANK");
const Name8 kNoIdtName = MakeName8("NO$IDT");

void Next(Pass1Context& as) { NextToken(as.scan, as.diag); }

void PassComma(Pass1Context& as) {
  if (as.scan.TokenKind == Token::kComma) Next(as);
}

/// Handles a comma-separated list of names, stopping at the first token that is
/// not a name.
template <typename Handle>
void ForEachListName(Pass1Context& as, Handle handle) {
  Next(as);
  while (as.scan.TokenKind == Token::kName) {
    handle(as.scan.TokenName);
    Next(as);
    PassComma(as);
  }
}

void EquDirective(Pass1Context& as) {
  Next(as);
  ExprResult value;
  EvaluateExpression(as.expression, value);
  if (!as.scan.HasLabel) return;
  SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, as.scan.LabelName);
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

void DefDirective(Pass1Context& as) {
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, name);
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

void RefDirective(Pass1Context& as, bool secondary) {
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, name);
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

void LoadDirective(Pass1Context& as) {
  auto& list = as.module.LoadList;
  ForEachListName(as, [&](const Name6& name) { list.insert(list.begin(), name); });
}

/// BSS reserves before the label, BES after it; an unusable size reserves nothing.
void ReserveDirective(Pass1Context& as, bool labelAfterBlock) {
  Next(as);
  ExprResult value;
  EvaluateExpression(as.expression, value);
  const long end = static_cast<long>(as.loc.LocationCounter) + value.Value;
  if (value.Reloc != RelocKind::kAbsolute || !value.Known || value.Value <= 0 || end > 65535)
    return;
  if (labelAfterBlock) {
    as.loc.LocationCounter = static_cast<std::uint16_t>(end);
  } else {
    as.loc.StatementSize = value.Value;
  }
}

/// Each comma-separated item takes `width` bytes; an empty field is one item.
void DataItems(Pass1Context& as, int width) {
  int items = 0;
  do {
    Next(as);
    ++items;
    while (as.scan.TokenKind != Token::kComma && as.scan.TokenKind != Token::kBlank) Next(as);
  } while (as.scan.TokenKind == Token::kComma);
  as.loc.StatementSize = items * width;
}

/// Counts the characters of a TEXT string; a doubled quote is one character and
/// the end of the line also ends the string.
void TextDirective(Pass1Context& as) {
  Scanner& scan = as.scan;
  scan.CollapseBlanks = false;
  int count = 0;
  if (scan.CurrentChar == '-') NextChar(scan);
  if (scan.CurrentChar == '\'') {
    NextChar(scan);
    while (scan.CharClass != CharKind::kEndOfLine) {
      if (scan.CurrentChar == '\'') {
        NextChar(scan);
        if (scan.CurrentChar != '\'' || scan.CharClass == CharKind::kEndOfLine) break;
      }
      ++count;
      NextChar(scan);
    }
  }
  scan.CollapseBlanks = true;
  as.loc.StatementSize = count;
}

void CsegDirective(Pass1Context& as) {
  Name6 name = kBlankCommonName;
  if (as.scan.CurrentChar == '\'') {
    ReadQuotedString(as.scan, as.diag, name.data(), static_cast<int>(name.size()));
  }
  SelectSection(as, name, SectionKind::kCommon);
}

void IdtDirective(Pass1Context& as) {
  Name8 name;
  ReadQuotedString(as.scan, as.diag, name.data(), static_cast<int>(name.size()));
  // The first IDT of a module wins.
  if (as.module.ModuleName == kNoIdtName) as.module.ModuleName = name;
}

}  // namespace

void DefineLabel(Pass1Context& as) {
  Scanner& scan = as.scan;
  if (!scan.HasLabel) return;
  scan.HasLabel = false;
  SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, scan.LabelName);
  if (entry == nullptr) {
    entry = EnterNewSymbol(as.symbols, scan.LabelName);
    entry->Kind = SymbolKind::kDefined;
  } else if (entry->Kind == SymbolKind::kUndefined) {
    entry->Kind = SymbolKind::kDefined;  // named by DEF before its definition
  } else {
    return;  // the first definition stands; pass 2 reports the conflict
  }
  LocationState& loc = as.loc;
  entry->AttrRel = true;
  entry->AttrUndf = false;
  entry->Value = loc.LocationCounter;
  entry->IsUnsigned = true;
  entry->IsAbsolute = loc.AbsoluteMode;
  if (!loc.AbsoluteMode) entry->Section = loc.CurrentSection;
}

void ParseOptions(Pass1Context& as) {
  bool* flags = as.module.OptionFlags;
  while (true) {
    Next(as);
    if (as.scan.TokenKind != Token::kName) break;
    switch (as.scan.TokenName[0]) {
      case 'N':
        flags[kOptN] = true;
        break;
      case 'S':
        flags[kOptS] = true;
        break;
      case 'X':
        flags[kOptX] = true;
        break;
      case 'B':
        flags[kOptB] = true;
        break;
      case 'D':
        flags[kOptD] = true;
        break;
      case 'T':
        flags[kOptT] = true;
        break;
      case 'F':
        flags[kOptB] = flags[kOptD] = flags[kOptT] = false;
        break;
      default:
        break;  // pass 2 reports the unknown option
    }
    Next(as);
    if (as.scan.TokenKind != Token::kComma) break;
  }
}

namespace {

void OriginPass1(Pass1Context& as, DirectiveCode code) { OriginDirective(as, code); }

void ReservePass1(Pass1Context& as, DirectiveCode code) {
  ReserveDirective(as, code == DirectiveCode::kBES);
}

void EvenPass1(Pass1Context& as, DirectiveCode) {
  if (as.loc.LocationCounter & 1) ++as.loc.LocationCounter;
}

void SectionPass1(Pass1Context& as, DirectiveCode code) {
  SegmentDirective(as, code, CsegDirective);
}

void SectionEndPass1(Pass1Context& as, DirectiveCode) {
  // The label belongs to the section being closed.
  DefineLabel(as);
  SelectSection(as, kBlankName6, SectionKind::kProgram);
}

void OptionPass1(Pass1Context& as, DirectiveCode) { ParseOptions(as); }

void IdtPass1(Pass1Context& as, DirectiveCode) { IdtDirective(as); }

void DataPass1(Pass1Context& as, DirectiveCode code) {
  DataItems(as, code == DirectiveCode::kDATA ? 2 : 1);
}

void TextPass1(Pass1Context& as, DirectiveCode) { TextDirective(as); }

void EquPass1(Pass1Context& as, DirectiveCode) { EquDirective(as); }

void DefPass1(Pass1Context& as, DirectiveCode) { DefDirective(as); }

void RefPass1(Pass1Context& as, DirectiveCode code) {
  RefDirective(as, code == DirectiveCode::kSREF);
}

void LoadPass1(Pass1Context& as, DirectiveCode) { LoadDirective(as); }

void EndPass1(Pass1Context& as, DirectiveCode) { as.module.ModuleEnded = true; }

void CopyPass1(Pass1Context& as, DirectiveCode) { OpenCopyFile(as); }

void MlibPass1(Pass1Context& as, DirectiveCode) { MlibDirective(as); }

using Code = DirectiveCode;
/// A directive's handler in pass 1, scanner past the blank after the mnemonic.
using Pass1Directive = void (*)(Pass1Context& as, DirectiveCode code);

// Pass 1's handler of every directive, in code order (28 is no directive); TITL,
// LIST, UNL and PAGE do nothing in pass 1.
constexpr std::array<std::pair<Code, Pass1Directive>, 30> kPass1Handlers = {{
    {Code::kAORG, OriginPass1},
    {Code::kRORG, OriginPass1},
    {Code::kDORG, OriginPass1},
    {Code::kBSS, ReservePass1},
    {Code::kBES, ReservePass1},
    {Code::kEVEN, EvenPass1},
    {Code::kPSEG, SectionPass1},
    {Code::kPEND, SectionEndPass1},
    {Code::kDSEG, SectionPass1},
    {Code::kDEND, SectionEndPass1},
    {Code::kCSEG, SectionPass1},
    {Code::kCEND, SectionEndPass1},
    {Code::kOPTION, OptionPass1},
    {Code::kTITL, nullptr},
    {Code::kIDT, IdtPass1},
    {Code::kLIST, nullptr},
    {Code::kUNL, nullptr},
    {Code::kPAGE, nullptr},
    {Code::kEQU, EquPass1},
    {Code::kBYTE, DataPass1},
    {Code::kDATA, DataPass1},
    {Code::kTEXT, TextPass1},
    {Code::kDEF, DefPass1},
    {Code::kREF, RefPass1},
    {Code::kSREF, RefPass1},
    {Code::kLOAD, LoadPass1},
    {Code::kEND, EndPass1},
    {Code::kCOPY, CopyPass1},
    {static_cast<Code>(28), nullptr},
    {Code::kMLIB, MlibPass1},
}};

constexpr bool InCodeOrder() {
  for (std::size_t i = 0; i < kPass1Handlers.size(); ++i) {
    if (static_cast<std::size_t>(kPass1Handlers[i].first) != i) return false;
  }
  return true;
}
static_assert(InCodeOrder(), "the pass-1 handlers are indexed by DirectiveCode");

}  // namespace

void PassOneDirective(Pass1Context& as, const MnemonicEntry& row) {
  // Step over the blank before the operand field, whatever stands there, exactly
  // as pass 2 does. Handlers of quoted text start at CurrentChar; the others scan
  // the first operand token themselves.
  Next(as);
  const Pass1Directive handler = kPass1Handlers[static_cast<std::size_t>(row.code)].second;
  const std::uint16_t start = as.loc.LocationCounter;
  if (handler) handler(as, row.code);
  if (OccupiesBytes(row.code)) {
    // BES moves the counter itself, the others leave their size to the statement loop.
    const auto room =
        static_cast<std::uint16_t>(as.loc.LocationCounter - start + as.loc.StatementSize);
    NoteReservedSize(as.sizeCheck, as.scan, row.name, room);
  }
}

}  // namespace zarn
