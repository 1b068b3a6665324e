// Macro-time directives executed during an expansion: $ASG assignments to
// variables, attribute sets and symbols, $IF conditions (left to right, without
// precedence) and the $IF / $ELSE / $ENDIF stack of one expansion.
#include <algorithm>
#include <cstring>

#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "macro/macro_parts.h"
#include "services/packets.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {
namespace {

// Decides which lines of a macro body are generated and what values its variables and symbols
// take. ExpandMacro calls AssignVariable, DoIf, DoElse or DoEndif for a directive line, with the
// scanner already past the directive word. DoIf has EvaluateCondition reduce the operand to one
// truth value, and the three conditional routines keep the outcome in a ConditionalState, whose
// stack has one entry per open level. Details of the references read travel through the shared
// as.macros.ref, so an assignment reads its source first and its target second.
constexpr int kValueWidth = 116;  // the $ASG value buffer
constexpr int kTextInPlace = 6;   // longer texts get a separate buffer

bool IsLogical(Token kind) {
  return kind == Token::kAmpersand || kind == Token::kPlusPlus || kind == Token::kMinusMinus;
}

bool IsRelational(Token kind) {
  return kind == Token::kEqual || kind == Token::kNotEqual || kind == Token::kGreater ||
         kind == Token::kLess;
}

/// A blank (the end of the operand), ")" or "," ends a condition.
bool EndsCondition(Token kind) {
  return kind == Token::kBlank || kind == Token::kRParen || kind == Token::kComma;
}

/// A condition's operand starts as an expression does, or with the "--" of a
/// negated attribute test.
bool CanStartCondition(Token kind) {
  return kind == Token::kMinusMinus || CanStartExpression(kind);
}

/// Classifies the character at Column again after raw reading (Column 0 or past the
/// line is the exhausted line).
void Resynchronise(Scanner& scan) {
  scan.column = (scan.column < 1 ? kLineWidth + 1 : std::min(scan.column, kLineWidth + 1)) - 1;
  NextChar(scan);
}

bool Compare(Token relation, std::int32_t left, std::int32_t right) {
  // The difference in 32-bit arithmetic, wrapping like the machine word.
  auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(left) -
                                        static_cast<std::uint32_t>(right));
  // The sign of the wrapped difference decides: 2147483647 against -1 gives -2147483648, which
  // counts as less.
  switch (relation) {
    case Token::kEqual:
      return diff == 0;
    case Token::kNotEqual:
      return diff != 0;
    case Token::kGreater:
      return diff > 0;
    case Token::kLess:
      return diff < 0;
    default:
      return false;
  }
}

void StoreVariableText(Host& host, const Reporting& report, MacroVariable& var, const char* value,
                       int length) {
  var.length = length;
  if (length <= kTextInPlace) {
    var.text.assign(kTextInPlace, ' ');
    std::copy(value, value + length, var.text.begin());
    var.storage = 1;
  } else {
    std::string buffer = NewPacket(host, report, static_cast<std::int16_t>(length));
    buffer.assign(value, static_cast<std::size_t>(length));
    var.text = std::move(buffer);
    var.storage = 2;
  }
}

void StoreSymbolText(SymbolEntry& sym, const char* value, int length) {
  sym.attrStr = true;
  sym.textLength = length;
  if (length <= kTextInPlace) {
    sym.text.assign(kTextInPlace, ' ');
    std::copy(value, value + length, sym.text.begin());
    sym.textStorage = 1;
  } else {
    sym.text.assign(value, static_cast<std::size_t>(length));
    sym.textStorage = 2;
  }
}

void OrSymbolAttributes(SymbolEntry& sym, const bool copy[6]) {
  sym.attrRel = sym.attrRel || copy[0];
  sym.attrRef = sym.attrRef || copy[1];
  sym.attrDef = sym.attrDef || copy[2];
  sym.attrStr = sym.attrStr || copy[3];
  sym.attrMac = sym.attrMac || copy[4];
  sym.attrUndf = sym.attrUndf || copy[5];
}

}  // namespace

namespace {

/// One level of a $IF condition: the truth value so far, and the logical operators
/// and the relation that wait for their right operand.
struct ConditionLevel {
  bool notPending = false, andPending = false, orPending = false;
  bool result = false;
  bool leftOperand = false;  // the result before a pending "&" or "++"
  std::int32_t leftValue = 0;
  Token relation = Token::kInvalid;  // pending relational operator, kInvalid when none

  bool AnyPending() const { return notPending || andPending || orPending; }

  /// A truth value is complete: a pending "--" negates it, then a pending "&" or
  /// "++" joins it to the value on its left.
  void ApplyPending() {
    // The negation must come first so that it covers only the right operand: with false on the
    // left and true on the right, "& --" gives false && !true, which is false; joining first would
    // give true.
    if (notPending) {
      result = !result;
      notPending = false;
    }
    if (andPending) {
      result = leftOperand && result;
      andPending = false;
    } else if (orPending) {
      result = leftOperand || result;
      orPending = false;
    }
  }
};

void ReadLogicalOperator(Scanner& scan, Diagnostics& diag, ConditionLevel& c, Token kind) {
  if (kind == Token::kMinusMinus) {
    if (c.notPending) RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
    c.notPending = true;
  } else if (c.AnyPending()) {
    RecordDiagnostic(diag, DiagnosticCode::kSyntaxError);
  } else {
    (kind == Token::kAmpersand ? c.andPending : c.orPending) = true;
    c.leftOperand = c.result;
  }
  NextToken(scan, diag);
}

/// A parenthesised condition; also after a relational operator, where the nested
/// truth value replaces the comparison.
void ReadNestedCondition(const MacroParts& as, ConditionLevel& c) {
  Scanner& scan = as.scan;
  c.relation = Token::kInvalid;
  NextToken(scan, as.diag);
  c.result = EvaluateCondition(as);
  if (scan.tokenKind != Token::kRParen) {
    RecordDiagnostic(as.diag, DiagnosticCode::kCloseParenMissing);
  } else {
    NextToken(scan, as.diag);
  }
  c.ApplyPending();
}

/// The operand before a relation, or a value standing alone (true when not 0).
void ReadLeftOperand(const MacroParts& as, ConditionLevel& c) {
  ReferenceResult& ref = as.macros.ref;
  as.expression.eval.conditionMode = true;
  ExprResult left;
  EvaluateExpression(as.expression, left);
  c.leftValue = left.value;
  if (ref.attributeMode || ref.symbolAttributeMode) {
    ref.attributeMode = false;
    ref.symbolAttributeMode = false;
    c.result = c.leftValue != 0;
  } else if (EndsCondition(as.scan.tokenKind)) {
    c.result = c.leftValue != 0;
  }
}

void ReadRightOperand(const MacroParts& as, ConditionLevel& c) {
  ExprResult right;
  EvaluateExpression(as.expression, right);
  c.result = Compare(c.relation, c.leftValue, right.value);
  as.expression.eval.conditionMode = false;
  c.relation = Token::kInvalid;
  c.ApplyPending();
}

}  // namespace

bool EvaluateCondition(const MacroParts& as) {
  Scanner& scan = as.scan;
  if (!CanStartCondition(scan.tokenKind)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidSymbol);
    if (scan.tokenKind != Token::kBlank && scan.tokenKind != Token::kComma)
      NextToken(scan, as.diag);
  }
  as.macros.ref.attributeMode = false;
  ConditionLevel c;
  for (;;) {
    const Token kind = scan.tokenKind;
    const int startColumn = scan.column;
    const int startToken = scan.tokenStart;
    const bool logical = IsLogical(kind);
    if (logical) {
      ReadLogicalOperator(as.scan, as.diag, c, kind);
    } else if (kind == Token::kLParen) {
      ReadNestedCondition(as, c);
    } else if (c.relation == Token::kInvalid) {
      ReadLeftOperand(as, c);
    } else {
      ReadRightOperand(as, c);
    }

    const Token now = scan.tokenKind;
    if (logical || IsLogical(now)) continue;
    if (IsRelational(now)) {
      c.relation = now;
      NextToken(scan, as.diag);
      if (EndsCondition(scan.tokenKind)) break;
      continue;
    }
    if (!c.AnyPending() || EndsCondition(now)) break;
    // A token that nothing consumed would repeat for ever.
    if (scan.column == startColumn && scan.tokenStart == startToken && now == kind) break;
  }
  if (c.AnyPending()) RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
  as.expression.eval.conditionMode = false;
  return c.result;
}

void AssignVariable(const MacroParts& as) {
  Scanner& scan = as.scan;
  ReferenceResult& ref = as.macros.ref;
  char value[kValueWidth];
  int length = 0;
  // Parts beyond the buffer are dropped: the value keeps its first 116 characters.
  auto append = [&](char c) {
    if (length < kValueWidth) value[length++] = c;
  };

  const auto first = static_cast<unsigned char>(scan.currentChar);
  if (scan.charClass != CharKind::kEndOfLine && (first == '\'' || first == kColonMark)) {
    // A string value: quoted parts and colon references, without blanks between.
    while (scan.charClass != CharKind::kEndOfLine) {
      if (scan.currentChar == '\'') {
        NextRawChar(scan);
        while (scan.charClass != CharKind::kEndOfLine) {
          if (scan.currentChar == '\'') {
            NextRawChar(scan);
            if (scan.charClass == CharKind::kEndOfLine || scan.currentChar != '\'') break;
          }
          append(scan.currentChar);
          NextRawChar(scan);
        }
      } else if (static_cast<unsigned char>(scan.currentChar) == kColonMark) {
        FetchReference(as, true);
        for (int i = 0; i < ref.textLength; ++i) append(ref.text[i]);
      } else {
        break;
      }
    }
  } else {
    Resynchronise(scan);
    NextToken(scan, as.diag);
    ExprResult result;
    EvaluateExpression(as.expression, result);
    ref.numeric = static_cast<std::int16_t>(static_cast<std::uint16_t>(result.value));
    for (int i = 0; i < ref.textLength && i < kValueWidth; ++i) append(ref.text[i]);
  }

  // "TO" and the target, a plain reference.
  while (scan.charClass != CharKind::kEndOfLine && IsBlankOrTab(scan.currentChar))
    NextRawChar(scan);
  if (scan.charClass == CharKind::kEndOfLine) {
    RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
    return;
  }
  Resynchronise(scan);
  NextToken(scan, as.diag);
  if (scan.tokenKind != Token::kName || scan.tokenName != MakeName6("TO")) {
    RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
    return;
  }
  while (scan.charClass == CharKind::kBlank) NextChar(scan);
  if (scan.charClass == CharKind::kEndOfLine ||
      static_cast<unsigned char>(scan.currentChar) != kPlainMark) {
    RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
    return;
  }
  SymbolEntry* sym = FetchReferenceSymbol(as, false);
  if (as.macros.currentTable == nullptr || ref.variableNumber < 1 ||
      ref.variableNumber > kMaxMacroVariables) {
    return;
  }
  MacroVariable& var = as.macros.currentTable->At(ref.variableNumber - 1);

  if (scan.tokenKind == Token::kPlainRef) {
    std::copy(ref.paramAttributes, ref.paramAttributes + 7, var.attributes);
    var.number = ref.numeric;
    StoreVariableText(as.host, as.report, var, value, length);
    return;
  }
  switch (ref.qualifierCode) {
    case kQualS:
      StoreVariableText(as.host, as.report, var, value, length);
      break;
    case kQualV:
      var.number = ref.numeric;
      break;
    case kQualA:
      for (int i = 0; i < 7; ++i) var.attributes[i] = var.attributes[i] || ref.paramAttributes[i];
      break;
    case kQualSS:
      if (sym != nullptr) StoreSymbolText(*sym, value, length);
      break;
    case kQualSV:
      if (sym != nullptr) sym->value = static_cast<std::uint16_t>(ref.numeric);
      break;
    case kQualSA:
      if (sym != nullptr) OrSymbolAttributes(*sym, ref.symbolAttributes);
      break;
    default:  // L and SL change nothing
      break;
  }
}

void DoIf(const MacroParts& as, ConditionalState& cond, bool& endExpansion) {
  ++cond.level;
  const bool wasFalse = cond.falseBranch;
  if (cond.level > kMaxIfLevel) {
    RecordDiagnostic(as.diag, DiagnosticCode::kIfLevelExceeded);
    cond.level = kMaxIfLevel;
    endExpansion = true;
    return;
  }
  ConditionalLevel& entry = cond.stack[cond.level - 1];
  entry.elseSeen = false;
  if (!cond.falseBranch && !cond.outerFalse) {
    Resynchronise(as.scan);
    NextToken(as.scan, as.diag);
    cond.falseBranch = !EvaluateCondition(as);
  } else if (wasFalse) {
    cond.outerFalse = true;
  }
  entry.outerFalse = cond.outerFalse;
  entry.falseBranch = cond.falseBranch;
}

void DoElse(Diagnostics& diag, ConditionalState& cond, bool& endExpansion) {
  if (cond.level == 0) {
    RecordDiagnostic(diag, DiagnosticCode::kEndifWithoutIf);
    return;
  }
  ConditionalLevel& entry = cond.stack[cond.level - 1];
  if (entry.elseSeen) {
    endExpansion = true;  // a second $ELSE for one $IF
    return;
  }
  entry.elseSeen = true;
  if (!cond.outerFalse) {
    cond.falseBranch = !entry.falseBranch;
    cond.outerFalse = cond.falseBranch;
    entry.falseBranch = cond.falseBranch;
    entry.outerFalse = cond.outerFalse;
  }
}

void DoEndif(Diagnostics& diag, ConditionalState& cond, bool& endExpansion) {
  if (cond.level == 0) {
    RecordDiagnostic(diag, DiagnosticCode::kEndifWithoutIf);
    endExpansion = true;
    return;
  }
  --cond.level;
  if (cond.level > 0) {
    cond.falseBranch = cond.stack[cond.level - 1].falseBranch;
    cond.outerFalse = cond.stack[cond.level - 1].outerFalse;
  } else {
    cond.falseBranch = false;
    cond.outerFalse = false;
  }
}

}  // namespace zarn
