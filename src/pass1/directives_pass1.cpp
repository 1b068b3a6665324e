// Pass 1's side of each statement: labels, instruction sizes and the directives.
// Every check here is silent (recording is off); pass 2 repeats and reports it.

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

/// The source operand of a two-operand instruction when it is an immediate.
constexpr int kImmediateSource = -1;

const Name6 kStatusRegisterName = MakeName6("ST");
const Name6 kBlankCommonName = MakeName6("$BLANK");
const Name8 kNoIdtName = MakeName8("NO$IDT");

void Next(Pass1Context& as) { NextToken(as.scan, as.diag); }

/// Source operand of classes 1 to 3 and 8 to 9: an immediate, or a register.
int SourceOperand(Pass1Context& as, int low, int high) {
  if (as.scan.TokenKind == kTokPercent) {
    SkipToFieldEnd(as.scan, as.diag);
    return kImmediateSource;
  }
  return RegisterOperandValue(as, low, high);
}

void PassComma(Pass1Context& as) {
  if (as.scan.TokenKind == kTokComma) Next(as);
}

/// Bytes of a two-operand instruction (class 1 MOV, class 2 arithmetic).
int DualOperandSize(Pass1Context& as, bool isMove) {
  const int source = SourceOperand(as, 0, 255);
  PassComma(as);
  const int dest = RegisterOperandValue(as, 0, 255);
  int size = 1;
  if (source == kImmediateSource || source > 1) ++size;
  if (dest == 0) {
    if (source == 0) ++size;
  } else if (dest > 1) {
    ++size;
  } else if (isMove && source == 1) {
    ++size;  // MOV B,B
  }
  // The arithmetic forms encode an accumulator source as a register byte.
  if (!isMove && dest > 0 && (source == 0 || source == 1)) ++size;
  return size;
}

int SingleRegisterSize(Pass1Context& as) { return RegisterOperandValue(as, 0, 255) > 1 ? 2 : 1; }

int PeripheralSize(Pass1Context& as) {
  const int source = SourceOperand(as, 0, 1);
  PassComma(as);
  RegisterOperandValue(as, 256, 511);
  return source == kImmediateSource ? 3 : 2;
}

/// Handles a comma-separated list of names, stopping at the first token that is
/// not a name.
template <typename Handle>
void ForEachListName(Pass1Context& as, Handle handle) {
  Next(as);
  while (as.scan.TokenKind == kTokName) {
    handle(as.scan.TokenName);
    Next(as);
    PassComma(as);
  }
}

void EquDirective(Pass1Context& as) {
  Next(as);
  ExprResult value;
  EvaluateExpression(as, value);
  if (!as.scan.HasLabel) return;
  SymbolEntry* entry = LookupSymbol(as, false, as.scan.LabelName);
  if (entry == nullptr) {
    entry = NewSymbol(as.symbols, as.scan.LabelName);
    entry->Kind = kDefined;
    InsertSymbol(as, entry);
  } else if (entry->Kind == kUndefined) {
    entry->Kind = kDefined;
  }
  // A name defined on the command line keeps its value; pass 2 reports the EQU.
  if (entry->Kind == kDefined && !entry->Predefined) {
    const bool absolute = value.Reloc == kAbsolute;
    entry->Value = static_cast<std::uint16_t>(value.Value);
    entry->IsUnsigned = value.Value >= 0;
    entry->IsAbsolute = absolute;
    entry->AttrUndf = false;
    entry->AttrRel = !absolute;
    if (absolute) {
      entry->RegClass = value.Base == 1 ? 1 : 0;
    } else if (value.Reloc == kRelocatable) {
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
    SymbolEntry* entry = LookupSymbol(as, false, name);
    if (entry == nullptr) {
      entry = NewSymbol(as.symbols, name);
      entry->Kind = kUndefined;
      entry->DefMark = true;
      entry->AttrDef = true;
      entry->AttrUndf = true;
      InsertSymbol(as, entry);
    } else if (entry->Kind == kDefined) {
      entry->DefMark = true;
      entry->AttrDef = true;
    }
  });
}

void RefDirective(Pass1Context& as, bool secondary) {
  ForEachListName(as, [&](const Name6& name) {
    SymbolEntry* entry = LookupSymbol(as, false, name);
    if (entry == nullptr) {
      entry = NewSymbol(as.symbols, name);
      entry->Kind = kExternal;
      InsertSymbol(as, entry);
    } else if (entry->Kind == kUndefined) {
      entry->Kind = kExternal;
    }
    if (entry->Kind != kExternal) return;  // pass 2 reports REF of a defined name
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
  EvaluateExpression(as, value);
  const long end = static_cast<long>(as.loc.LocationCounter) + value.Value;
  if (value.Reloc != kAbsolute || !value.Known || value.Value <= 0 || end > 65535) return;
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
    while (as.scan.TokenKind != kTokComma && as.scan.TokenKind != kTokBlank) Next(as);
  } while (as.scan.TokenKind == kTokComma);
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
    while (scan.CharClass != kEndOfLine) {
      if (scan.CurrentChar == '\'') {
        NextChar(scan);
        if (scan.CurrentChar != '\'' || scan.CharClass == kEndOfLine) break;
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
  SelectSection(as, name, kCommonSection);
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
  SymbolEntry* entry = LookupSymbol(as, false, scan.LabelName);
  if (entry == nullptr) {
    entry = NewSymbol(as.symbols, scan.LabelName);
    entry->Kind = kDefined;
    InsertSymbol(as, entry);
  } else if (entry->Kind == kUndefined) {
    entry->Kind = kDefined;  // named by DEF before its definition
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

int RegisterOperandValue(Pass1Context& as, int low, int high) {
  ExprResult value;
  EvaluateExpression(as, value);
  int result = low;
  if (value.Reloc == kAbsolute) {
    result = static_cast<std::uint16_t>(value.Value) + (value.Base == 1 ? 256 : 0);
    if (result < low || result > high) result = low;
  }
  SkipToFieldEnd(as.scan, as.diag);
  return result;
}

void SizeInstruction(Pass1Context& as, const MnemonicEntry& row) {
  // The same token steps as the encoder: the blank, then the first operand token.
  Next(as);
  const int format = row.format;
  if (format >= 1 && format <= 13) Next(as);
  const int first = as.scan.TokenKind;
  int size = 1;
  switch (format) {
    case 1:
      size = DualOperandSize(as, true);
      break;
    case 2:
      size = DualOperandSize(as, false);
      break;
    case 3:
      size = DualOperandSize(as, false) + 1;
      break;
    case 4:
      size = SingleRegisterSize(as);
      break;
    case 5:
      size = SingleRegisterSize(as) + 1;
      break;
    case 6:
      if (first == kTokName && as.scan.TokenName == kStatusRegisterName) {
        size = 1;
      } else {
        size = SingleRegisterSize(as);
      }
      break;
    case 7:
      size = first == kTokPercent ? 3 : 2;
      break;
    case 8:
      size = PeripheralSize(as);
      break;
    case 9:
      size = PeripheralSize(as) + 1;
      break;
    case 10:
      size = first == kTokStar ? 2 : 3;
      break;
    case 11:
      size = 2;
      break;
    case 13:
      size = (first == kTokPercent || first == kTokAt) ? 4 : 3;
      break;
    default:  // 0 and 12: the opcode byte alone
      size = 1;
      break;
  }
  as.loc.StatementSize = size;
}

void ParseOptions(Pass1Context& as) {
  bool* flags = as.module.OptionFlags;
  while (true) {
    Next(as);
    if (as.scan.TokenKind != kTokName) break;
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
    if (as.scan.TokenKind != kTokComma) break;
  }
}

void PassOneDirective(Pass1Context& as, const MnemonicEntry& row) {
  // Step over the blank before the operand field, whatever stands there, exactly
  // as pass 2 does. Handlers of quoted text start at CurrentChar; the others scan
  // the first operand token themselves.
  Next(as);
  switch (row.code) {
    case kAORG:
    case kRORG:
    case kDORG:
      Next(as);
      if (row.code == kAORG) {
        AorgDirective(as);
      } else if (row.code == kRORG) {
        RorgDirective(as);
      } else {
        DorgDirective(as);
      }
      break;
    case kBSS:
      ReserveDirective(as, false);
      break;
    case kBES:
      ReserveDirective(as, true);
      break;
    case kEVEN:
      if (as.loc.LocationCounter & 1) ++as.loc.LocationCounter;
      break;
    case kPSEG:
      SelectSection(as, kBlankName6, kProgramSection);
      break;
    case kDSEG:
      SelectSection(as, kBlankName6, kDataSection);
      break;
    case kCSEG:
      CsegDirective(as);
      break;
    case kPEND:
    case kDEND:
    case kCEND:
      // The label belongs to the section being closed.
      DefineLabel(as);
      SelectSection(as, kBlankName6, kProgramSection);
      break;
    case kOPTION:
      ParseOptions(as);
      break;
    case kIDT:
      IdtDirective(as);
      break;
    case kBYTE:
      DataItems(as, 1);
      break;
    case kDATA:
      DataItems(as, 2);
      break;
    case kTEXT:
      TextDirective(as);
      break;
    case kEQU:
      EquDirective(as);
      break;
    case kDEF:
      DefDirective(as);
      break;
    case kREF:
      RefDirective(as, false);
      break;
    case kSREF:
      RefDirective(as, true);
      break;
    case kLOAD:
      LoadDirective(as);
      break;
    case kEND:
      as.module.ModuleEnded = true;
      break;
    case kCOPY:
      OpenCopyFile(as);
      break;
    case kMLIB:
      MlibDirective(as);
      break;
    default:  // TITL, LIST, UNL, PAGE: listing control, nothing in pass 1
      break;
  }
}

}  // namespace zarn
