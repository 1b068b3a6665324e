// The expression evaluator: terms joined by + - * / of equal precedence, strictly
// left to right, with the relocation rules for section-relative and external terms.
#include "source/expression.h"

#include <climits>

#include "source/diagnostics.h"
#include "source/location.h"

namespace zarn {

namespace {

/// The pending two-operand operator. kNull stands for a grave accent or a lone $ in
/// operator position: the term after it is evaluated but combines nothing.
enum class Op { kNone, kAdd, kSub, kMul, kDiv, kNull };

std::int32_t Wrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

bool IsRelocated(const ExprResult& r) { return r.reloc != RelocKind::kAbsolute; }

bool IsAbsoluteValue(const ExprResult& r, std::int32_t v) {
  return r.reloc == RelocKind::kAbsolute && r.value == v;
}

/// A name as a term: its value, or undefined, external or section-relative.
[[gnu::always_inline]] inline void SymbolTerm(const ExpressionParts& as, ExprResult& term) {
  SymbolEntry* sym = LookupSymbol(as.symbols, RecordingOf(as), true, as.scan.tokenName);
  if (sym == nullptr || sym->kind == SymbolKind::kUndefined) {
    RecordDiagnostic(as.diag, DiagnosticCode::kUndefinedSymbol);
    term.known = false;
    return;
  }
  if (sym->kind == SymbolKind::kExternal) {
    term.known = false;
    term.reloc = RelocKind::kExternal;
    term.base = sym->externalNumber;
    term.value = 0;
    return;
  }
  // Defined or Register.
  term.value = sym->isUnsigned ? static_cast<std::int32_t>(sym->value)
                               : static_cast<std::int32_t>(static_cast<std::int16_t>(sym->value));
  if (sym->kind == SymbolKind::kDefined && as.pass == 2) term.known = sym->defMark;
  if (!sym->isAbsolute) {
    term.reloc = RelocKind::kRelocatable;
    SectionRecord* section = sym->section != nullptr ? sym->section : ProgramSection(as.loc);
    term.base = section != nullptr ? section->id : 0;
  } else {
    term.base = sym->regClass;
  }
}

/// The value of the grave-accent reference at the current token. Only macro-time
/// text holds references; without a macro processor one reads as 0.
std::int32_t GraveTerm(const ExpressionParts& as) {
  return as.eval.references != nullptr ? as.eval.references->GraveReference() : 0;
}

void NumberTerm(Diagnostics& diag, std::int32_t value, ExprResult& term) {
  term.value = value;
  if (term.value > 65535) {
    RecordDiagnostic(diag, DiagnosticCode::kValueTruncated);
    term.value &= 0xFFFF;
  }
}

void LocationTerm(const LocationState& loc, ExprResult& term) {
  term.value = loc.locationCounter;
  if (!loc.absoluteMode) {
    term.reloc = RelocKind::kRelocatable;
    SectionRecord* section =
        loc.currentSection != nullptr ? loc.currentSection : ProgramSection(loc);
    term.base = section != nullptr ? section->id : 0;
  }
}

/// Combines `term` into `result` under `op` (not kNone), keeping RelocCount.
void Combine(Diagnostics& diag, Op op, ExprResult& result, ExprResult term, int& relocCount) {
  result.known = result.known && term.known;
  const bool resultRel = IsRelocated(result);
  const bool termRel = IsRelocated(term);
  switch (op) {
    case Op::kAdd:
    case Op::kSub: {
      const bool add = op == Op::kAdd;
      if (!resultRel && !termRel) {
        result.value = Wrap(add ? std::int64_t{result.value} + term.value
                                : std::int64_t{result.value} - term.value);
      } else if (resultRel && termRel) {
        if (result.reloc == RelocKind::kExternal || term.reloc == RelocKind::kExternal ||
            result.base != term.base) {
          RecordDiagnostic(diag, DiagnosticCode::kInvalidExpression);
          return;
        }
        result.value = Wrap(add ? std::int64_t{result.value} + term.value
                                : std::int64_t{result.value} - term.value);
        relocCount += add ? 1 : -1;
        // The difference of two addresses in one section is absolute.
        if (relocCount == 0) result.reloc = RelocKind::kAbsolute;
      } else if (resultRel) {
        result.value = Wrap(add ? std::int64_t{result.value} + term.value
                                : std::int64_t{result.value} - term.value);
      } else {
        std::int64_t t = term.value;
        if (!add) t = -t;
        relocCount = add ? 1 : -1;
        result.value = Wrap(t + result.value);
        result.reloc = term.reloc;
        result.base = term.base;
      }
      return;
    }
    case Op::kMul:
      if (!resultRel && !termRel) {
        result.value = Wrap(std::int64_t{result.value} * term.value);
      } else if (!resultRel) {
        if (result.value == 1) {
          result.value = term.value;
          result.reloc = term.reloc;
          result.base = term.base;
          ++relocCount;
        } else if (result.value != 0) {
          RecordDiagnostic(diag, DiagnosticCode::kInvalidExpression);
          result.known = false;
        }
      } else if (IsAbsoluteValue(term, 0)) {
        result.value = 0;
        result.reloc = RelocKind::kAbsolute;
      } else if (!IsAbsoluteValue(term, 1)) {
        RecordDiagnostic(diag, DiagnosticCode::kInvalidExpression);
        result.known = false;
      }
      return;
    case Op::kDiv:
      if (!resultRel && !termRel) {
        if (term.value == 0) {
          RecordDiagnostic(diag, DiagnosticCode::kDivideByZero);
        } else if (result.value == INT_MIN && term.value == -1) {
          result.value = INT_MIN;
        } else {
          result.value /= term.value;
        }
      } else if (!IsAbsoluteValue(term, 1)) {
        RecordDiagnostic(diag, DiagnosticCode::kInvalidExpression);
        result.known = false;
      }
      return;
    case Op::kNull:
    case Op::kNone:
      return;
  }
}

void Evaluate(const ExpressionParts& as, ExprResult& result);

/// Reads one term, its sign already read. Returns whether it was a '#' term.
bool ReadTerm(const ExpressionParts& as, Op pending, ExprResult& term) {
  Scanner& scan = as.scan;
  Diagnostics& diag = as.diag;
  term = ExprResult{};
  switch (scan.tokenKind) {
    case Token::kNumber:
      NumberTerm(diag, scan.tokenValue, term);
      return false;
    case Token::kName:
      SymbolTerm(as, term);
      return false;
    case Token::kLocation:
      LocationTerm(as.loc, term);
      return false;
    case Token::kGrave:
      term.value = GraveTerm(as);
      return false;
    case Token::kHash: {
      NextToken(scan, diag);
      Evaluate(as, term);
      term.value = static_cast<std::int32_t>(~static_cast<std::uint32_t>(term.value));
      if (IsRelocated(term)) RecordDiagnostic(diag, DiagnosticCode::kAbsoluteValueRequired);
      return true;
    }
    case Token::kLParen:
      NextToken(scan, diag);
      Evaluate(as, term);
      if (scan.tokenKind != Token::kRParen)
        RecordDiagnostic(diag, DiagnosticCode::kCloseParenMissing);
      return false;
    default:
      if (pending != Op::kNone) {
        RecordDiagnostic(diag, DiagnosticCode::kExpressionSyntax);
        while (scan.tokenKind != Token::kComma && scan.tokenKind != Token::kBlank)
          NextToken(scan, diag);
      }
      term.known = false;
      return false;
  }
}

/// The operator a token stands for between two terms; kNone ends the expression.
Op OperatorOf(Token kind) {
  switch (kind) {
    case Token::kPlus:
      return Op::kAdd;
    case Token::kMinus:
      return Op::kSub;
    case Token::kStar:
      return Op::kMul;
    case Token::kSlash:
      return Op::kDiv;
    case Token::kGrave:
    case Token::kLocation:
      return Op::kNull;
    default:
      return Op::kNone;
  }
}

/// The step from the last token of a term to the token after it.
void NextAfterTerm(const ExpressionParts& as) {
  Scanner& scan = as.scan;
  if (as.eval.conditionMode && scan.currentChar == '>') {
    // In a condition a '>' after a term compares; it never starts a constant.
    scan.tokenStart = scan.column;
    scan.tokenKind = Token::kGreater;
    NextChar(scan);
  } else {
    NextToken(scan, as.diag);
  }
}

/// The end of an expression: a relocatable result must hold one address.
void FinishExpression(const ExpressionParts& as, ExprResult& result, int relocCount) {
  if (IsRelocated(result) && relocCount != 1) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    result.reloc = RelocKind::kAbsolute;
  }
  as.eval.relocCount = relocCount;
}

/// Reads terms and operators from the scanner's token on (the first token of a term
/// or of its sign) until the expression ends; `pending` joins the next term to
/// `result`.
void ReadTerms(const ExpressionParts& as, ExprResult& result, Op pending, int relocCount) {
  Scanner& scan = as.scan;
  Diagnostics& diag = as.diag;
  for (;;) {
    bool negative = false;
    while (scan.tokenKind == Token::kPlus || scan.tokenKind == Token::kMinus) {
      if (scan.tokenKind == Token::kMinus) negative = !negative;
      NextToken(scan, diag);
    }
    ExprResult term;
    const bool complement = ReadTerm(as, pending, term);

    if (negative) {
      if (pending == Op::kAdd) {
        pending = Op::kSub;
      } else if (pending == Op::kSub) {
        pending = Op::kAdd;
      } else {
        term.value = Wrap(-std::int64_t{term.value});
      }
    }

    if (pending == Op::kNone) {
      if (IsRelocated(term)) relocCount = negative ? -1 : 1;
      result = term;
    } else {
      Combine(diag, pending, result, term, relocCount);
    }

    if (scan.tokenKind != Token::kBlank && scan.tokenKind != Token::kComma && !complement) {
      NextAfterTerm(as);
    }

    pending = OperatorOf(scan.tokenKind);
    if (pending == Op::kNone) {
      FinishExpression(as, result, relocCount);
      return;
    }
    NextToken(scan, diag);
  }
}

/// An expression that is not a single term: the rest of it after its first term
/// (`op` is the operator after that term).
[[gnu::noinline]] void ReadTermsAfterFirst(const ExpressionParts& as, ExprResult& result, Op op) {
  NextToken(as.scan, as.diag);
  ReadTerms(as, result, op, IsRelocated(result) ? 1 : 0);
}

/// An expression that starts with neither a name nor a number, or a condition.
[[gnu::noinline]] void EvaluateGeneral(const ExpressionParts& as, ExprResult& result) {
  Scanner& scan = as.scan;
  Diagnostics& diag = as.diag;
  if (!CanStartExpression(scan.tokenKind)) {
    RecordDiagnostic(diag, DiagnosticCode::kInvalidSymbol);
    if (scan.tokenKind != Token::kBlank && scan.tokenKind != Token::kComma) NextToken(scan, diag);
  }
  ReadTerms(as, result, Op::kNone, 0);
}

void Evaluate(const ExpressionParts& as, ExprResult& result) {
  Scanner& scan = as.scan;
  const Token first = scan.tokenKind;
  if (first != Token::kName && first != Token::kNumber && first != Token::kGrave) {
    EvaluateGeneral(as, result);
    return;
  }
  // Most operands are one symbol, number or macro-time reference: the steps for a
  // sign and a complement have nothing to do before the first operator. The other
  // cases stay out of this path, so that it saves few registers.
  result = ExprResult{};
  bool atEnd = false;
  if (first == Token::kNumber) {
    NumberTerm(as.diag, scan.tokenValue, result);
  } else if (first == Token::kName) {
    SymbolTerm(as, result);
  } else {
    result.value = GraveTerm(as);
    // A reference may leave the scanner at the end of the operand.
    atEnd = scan.tokenKind == Token::kBlank || scan.tokenKind == Token::kComma;
  }
  if (!atEnd) NextAfterTerm(as);
  const Op op = OperatorOf(scan.tokenKind);
  if (op != Op::kNone) {
    ReadTermsAfterFirst(as, result, op);
    return;
  }
  FinishExpression(as, result, IsRelocated(result) ? 1 : 0);
}

}  // namespace

void EvaluateExpression(const ExpressionParts& as, ExprResult& result) { Evaluate(as, result); }

bool CanStartExpression(Token kind) {
  switch (kind) {
    case Token::kNumber:
    case Token::kName:
    case Token::kPlus:
    case Token::kMinus:
    case Token::kLParen:
    case Token::kGrave:
    case Token::kLocation:
    case Token::kHash:
      return true;
    default:
      return false;
  }
}

}  // namespace zarn
