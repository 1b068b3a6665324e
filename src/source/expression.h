// The expression evaluator: terms and + - * / strictly left to right, with absolute,
// section-relative and external results.
#pragma once

#include <cstdint>

#include "source/scanner.h"

namespace zarn {

struct SourceContext;
struct SectionRecord;

/// What a value is relative to; the number is the code it has in the scratch file.
enum class RelocKind : std::uint8_t { kAbsolute = 0, kExternal = 1, kRelocatable = 2 };

/// Base: for RelocKind::kRelocatable the section's id (SectionRecord::id, always >= 2, see
/// FindSectionById); for RelocKind::kExternal the ExternalNumber; for an absolute result
/// the RegClass of its first term (1 for a port). When a result becomes absolute
/// only Reloc changes; Base keeps what it held.
struct ExprResult {
  std::int32_t Value = 0;
  bool Known = true;
  RelocKind Reloc = RelocKind::kAbsolute;
  std::int32_t Base = 0;
};

/// What the evaluator asks of the macro processor above it: the value of the
/// grave-accent reference at the current token.
class ReferenceValues {
 public:
  virtual std::int32_t GraveReference() = 0;

 protected:
  ~ReferenceValues() = default;
};

struct EvaluatorState {
  bool ConditionMode = false;  // evaluating a $IF condition: '>' after a term compares
  int RelocCount = 0;
  ReferenceValues* references = nullptr;  // set by the context that owns the macros
};

/// True when a token of this kind can begin an expression: a number, a name, a sign,
/// "(", a grave accent, "$" or "#".
bool CanStartExpression(Token kind);

/// Evaluates the expression starting at the current token into `result`.
void EvaluateExpression(SourceContext& as, ExprResult& result);

}  // namespace zarn
