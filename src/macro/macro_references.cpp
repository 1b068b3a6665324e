// Encoded variable references inside macro bodies: what a reference yields under
// each qualifier, the symbols reached by the symbol qualifiers, and the attribute
// lists read after an A or SA reference in $IF and $ASG operands.
#include <algorithm>
#include <array>
#include <cstring>

#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "macro/macro_parts.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {
namespace {

constexpr int kResultWidth = 116;  // ReferenceResult::text

bool IsSymbolQualifier(int code) { return code >= kQualSS && code <= kQualSL; }

/// Character i (0-based) of a text value: blank beyond what the text holds.
char TextChar(const std::string& text, int i) {
  return i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
}

const MacroVariable& VariableOf(MacroState& macros, int number) {
  if (macros.currentTable == nullptr || number < 1 || number > kMaxMacroVariables) {
    return macros.freshVariable;
  }
  return macros.currentTable->At(number - 1);
}

/// The 6-character name held in a variable's text.
Name6 VariableName(const MacroVariable& var) {
  Name6 name;
  for (int i = 0; i < 6; ++i) name[static_cast<std::size_t>(i)] = TextChar(var.text, i);
  return name;
}

/// The symbol named by a variable's text; created (undefined, or defined as a macro
/// name) when the lookup leaves it absent.
SymbolEntry* QualifierSymbol(const MacroParts& as, const MacroVariable& var) {
  if (var.storage == 2) {
    RecordDiagnostic(as.diag, DiagnosticCode::kUndefinedSymbol);
    return nullptr;
  }
  Name6 name = VariableName(var);
  SymbolEntry* sym = LookupSymbol(as.expression.symbols, RecordingOf(as.expression), false, name);
  if (sym != nullptr) return sym;
  sym = NewSymbol(as.expression.symbols, name);
  sym->kind = SymbolKind::kUndefined;
  sym->attrRel = sym->attrRef = sym->attrDef = sym->attrStr = sym->attrMac = false;
  sym->attrUndf = true;
  sym->value = 0;
  sym->textLength = 0;
  sym->textStorage = 1;
  sym->text.assign(6, ' ');
  if (FindMacro(as.macros, name) != nullptr) {
    sym->kind = SymbolKind::kDefined;
    sym->attrMac = true;
    sym->attrUndf = false;
  }
  InsertSymbol(as.expression.symbols, as.diag, sym);
  return sym;
}

void SetText(ReferenceResult& ref, const std::string& text, int length) {
  length = std::clamp(length, 0, kResultWidth);
  const int held = std::min(length, static_cast<int>(text.size()));
  std::memcpy(ref.text, text.data(), static_cast<std::size_t>(held));
  std::memset(ref.text + held, ' ', static_cast<std::size_t>(length - held));
  ref.textLength = length;
}

void SetFirstTwo(ReferenceResult& ref, const std::string& text) {
  ref.text[0] = TextChar(text, 0);
  ref.text[1] = TextChar(text, 1);
  ref.textLength = 2;
}

void SetTwoBlanks(ReferenceResult& ref) {
  ref.text[0] = ref.text[1] = ' ';
  ref.textLength = 2;
}

/// A reference that yields no text of its own leaves blanks of the previous length.
void BlankText(ReferenceResult& ref) {
  std::memset(ref.text, ' ', static_cast<std::size_t>(std::clamp(ref.textLength, 0, kResultWidth)));
}

/// The shortest signed decimal form of v.
void SetDecimal(ReferenceResult& ref, std::int16_t v) {
  char line[8] = {};  // the digits go to line[1..6]
  FormatNumber(line, 1, v, 1, 10);
  int n = 0;
  while (n < 6 && line[1 + n] != 0) {
    ref.text[n] = line[1 + n];
    ++n;
  }
  ref.textLength = n;
}

/// Symbol attributes in the order $REL $REF $DEF $STR $MAC $UNDF.
void CopySymbolAttributes(const SymbolEntry& sym, bool out[6]) {
  out[0] = sym.attrRel;
  out[1] = sym.attrRef;
  out[2] = sym.attrDef;
  out[3] = sym.attrStr;
  out[4] = sym.attrMac;
  out[5] = sym.attrUndf;
}

void Produce(MacroState& macros, const MacroVariable& var, const SymbolEntry* sym) {
  // Only the first textLength characters of the text are ever read: each case sets
  // them.
  ReferenceResult& ref = macros.ref;
  const bool colon = ref.colon;
  const int code = ref.qualifierCode;
  if (IsSymbolQualifier(code) && sym == nullptr) {
    ref.textLength = 0;  // after kUndefinedSymbol: nothing to insert
    return;
  }
  switch (code) {
    case kQualS:
      if (colon) {
        SetText(ref, var.text, var.length);
        ref.numeric = var.number;
      } else {
        SetFirstTwo(ref, var.text);
        int low = static_cast<unsigned char>(TextChar(var.text, 0));
        int high = static_cast<unsigned char>(TextChar(var.text, 1));
        ref.numeric = static_cast<std::int16_t>(static_cast<std::uint16_t>(low + 256 * high));
      }
      std::copy(var.attributes, var.attributes + 7, ref.paramAttributes);
      break;
    case kQualV:
      if (colon) {
        SetDecimal(ref, var.number);
      } else {
        SetTwoBlanks(ref);
        ref.numeric = var.number;
      }
      break;
    case kQualL:
      if (colon) {
        SetDecimal(ref, static_cast<std::int16_t>(var.length));
      } else {
        SetTwoBlanks(ref);
        ref.numeric = static_cast<std::int16_t>(var.length);
      }
      break;
    case kQualA:
      BlankText(ref);
      std::copy(var.attributes, var.attributes + 7, ref.paramAttributes);
      ref.attributeMode = true;
      break;
    case kQualSS:
      if (colon) {
        SetText(ref, sym->text, sym->textLength);
      } else {
        SetFirstTwo(ref, sym->text);
      }
      break;
    case kQualSV:
      if (colon) {
        SetDecimal(ref, static_cast<std::int16_t>(sym->value));
      } else {
        SetTwoBlanks(ref);
        ref.numeric = static_cast<std::int16_t>(sym->value);
      }
      break;
    case kQualSA:
      BlankText(ref);
      CopySymbolAttributes(*sym, ref.symbolAttributes);
      ref.symbolAttributeMode = true;
      break;
    case kQualSL:
      if (colon) {
        SetDecimal(ref, static_cast<std::int16_t>(sym->textLength));
      } else {
        SetTwoBlanks(ref);
        ref.numeric = static_cast<std::int16_t>(sym->textLength);
      }
      break;
    default:
      BlankText(ref);
      break;
  }
}

/// The attribute words as names, made once when the program is compiled.
template <std::size_t N>
constexpr std::array<Name6, N> NamesOf(const char* const (&words)[N]) {
  std::array<Name6, N> names{};
  for (std::size_t i = 0; i < N; ++i) {
    names[i] = kBlankName6;
    for (std::size_t k = 0; k < names[i].size() && words[i][k] != '\0'; ++k) {
      names[i][k] = words[i][k];
    }
  }
  return names;
}
constexpr auto kParamAttributeNames = NamesOf(kParamAttributeWords);
constexpr auto kSymbolAttributeNames = NamesOf(kSymbolAttributeWords);

/// Index of the current name token in `names`, or -1.
int AttributeIndex(const Scanner& scan, const Name6* names, int count) {
  if (scan.tokenKind != Token::kName) return -1;
  for (int i = 0; i < count; ++i) {
    if (SameName(scan.tokenName, names[i])) return i;
  }
  return -1;
}

/// Resynchronises the scanner on column `column` (classifying its character again);
/// column 0 is the exhausted line.
void ReturnToColumn(Scanner& scan, int column) {
  scan.column = (column < 1 ? kLineWidth + 1 : column) - 1;
  NextChar(scan);
}

/// The attribute list after an A or SA reference: "++" names replace the copy, "&"
/// names test it. `mode` is the attribute mode flag of the set; `value` the
/// primary's value, replaced by 1 or 0 for a test.
void AttributeList(Scanner& scan, Diagnostics& diag, const Name6* names, int count, bool* copy,
                   bool& mode, std::int32_t& value) {
  NextToken(scan, diag);
  if (scan.tokenKind == Token::kPlusPlus) {
    std::fill(copy, copy + count, false);
    int noted = scan.column;
    while (scan.tokenKind == Token::kPlusPlus) {
      NextToken(scan, diag);
      int i = AttributeIndex(scan, names, count);
      if (i < 0) {
        RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
      } else {
        copy[i] = true;
      }
      noted = scan.column;
      NextToken(scan, diag);
    }
    ReturnToColumn(scan, noted);
    mode = false;
  } else if (scan.tokenKind == Token::kAmpersand) {
    bool result = true;
    int noted = scan.column;
    while (scan.tokenKind == Token::kAmpersand) {
      NextToken(scan, diag);
      int i = AttributeIndex(scan, names, count);
      if (i < 0) {
        result = false;
        RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
      } else {
        result = result && copy[i];
      }
      noted = scan.column;
      NextToken(scan, diag);
    }
    ReturnToColumn(scan, noted);
    value = result ? 1 : 0;
  } else {
    RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
  }
}

}  // namespace

SymbolEntry* FetchReferenceSymbol(const MacroParts& as, bool produce) {
  Scanner& scan = as.scan;
  ReferenceResult& ref = as.macros.ref;
  ref.colon = static_cast<unsigned char>(scan.currentChar) == kColonMark;
  // The bytes after the mark are read straight from the line (a blank past its end,
  // as the raw steps read it); the scanner then goes where those steps would leave it.
  const int mark = scan.column;
  auto byteAt = [&scan](int column) {
    return column <= kLineWidth ? static_cast<unsigned char>(scan.lineBuffer[column])
                                : static_cast<unsigned char>(' ');
  };
  const bool qualified = byteAt(mark + 2) == '.';
  const unsigned char number = byteAt(mark + 1);
  if (number >= 0x80) {
    ref.variableNumber = number - 0x80 + 1;
    if (qualified) {
      const int code = byteAt(mark + 3) - 0x80;
      // A byte that names no qualifier keeps the previous code.
      if (code >= kQualS && code <= kQualSL) {
        ref.qualifierCode = code;
      } else {
        RecordDiagnostic(as.diag, DiagnosticCode::kMacroProgramError5);
      }
    } else {
      ref.qualifierCode = kQualS;
    }
  } else {
    // A damaged reference: the previous number and code stay.
    RecordDiagnostic(as.diag, DiagnosticCode::kMacroProgramError5);
    ++ref.damagedReferences;
  }
  scan.column = mark + (qualified ? 3 : 1);
  NextRawChar(scan);
  ref.qualified = qualified;
  scan.tokenKind = qualified ? Token::kQualRef : Token::kPlainRef;

  const MacroVariable& var = VariableOf(as.macros, ref.variableNumber);
  SymbolEntry* sym = nullptr;
  if (IsSymbolQualifier(ref.qualifierCode)) sym = QualifierSymbol(as, var);
  if (produce) Produce(as.macros, var, sym);
  return sym;
}

void FetchReference(const MacroParts& as, bool produce) { FetchReferenceSymbol(as, produce); }

std::int32_t ReferencePrimary(const MacroParts& as) {
  Scanner& scan = as.scan;
  ReferenceResult& ref = as.macros.ref;
  // Take the grave accent again, raw: the reference bytes must not be classified.
  int grave = scan.tokenStart;
  if (grave < 1 || grave > kLineWidth || scan.lineBuffer[grave] != '`')
    grave = std::max(scan.column - 1, 1);
  scan.column = grave - 1;
  NextRawChar(scan);
  FetchReference(as, true);
  std::int32_t value = ref.numeric;
  ReturnToColumn(scan, scan.column);
  if (ref.attributeMode) {
    AttributeList(as.scan, as.diag, kParamAttributeNames.data(), 7, ref.paramAttributes,
                  ref.attributeMode, value);
  }
  if (ref.symbolAttributeMode) {
    AttributeList(as.scan, as.diag, kSymbolAttributeNames.data(), 6, ref.symbolAttributes,
                  ref.symbolAttributeMode, value);
  }
  return value;
}

std::int32_t MacroAnswers::GraveReference() { return ReferencePrimary(parts_); }

}  // namespace zarn
