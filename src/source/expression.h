// The expression evaluator: terms and + - * / strictly left to right, with absolute,
// section-relative and external results.
#pragma once

#include <cstdint>

#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {

class AssemblyObserver;
struct Diagnostics;
struct LineNumbering;
struct ModuleState;
struct RunView;
struct LocationState;
struct SectionRecord;

/// What a value is relative to; the number is the code it has in the scratch file.
enum class RelocKind : std::uint8_t { kAbsolute = 0, kExternal = 1, kRelocatable = 2 };

/// Base: for RelocKind::kRelocatable the section's id (SectionRecord::id, always >= 2, see
/// FindSectionById); for RelocKind::kExternal the externalNumber; for an absolute result
/// the regClass of its first term (1 for a port). When a result becomes absolute
/// only Reloc changes; Base keeps what it held.
struct ExprResult {
  std::int32_t value = 0;
  bool known = true;
  RelocKind reloc = RelocKind::kAbsolute;
  std::int32_t base = 0;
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
  bool conditionMode = false;  // evaluating a $IF condition: '>' after a term compares
  int relocCount = 0;
  ReferenceValues* references = nullptr;  // the run's MacroAnswers
};

/// True when a token of this kind can begin an expression: a number, a name, a sign,
/// "(", a grave accent, "$" or "#".
bool CanStartExpression(Token kind);

/// What reading an expression touches: the scanner and its diagnostics, the
/// evaluator's state, the symbols it looks up (recording what the pass records: the
/// module's options, the line numbering, the watcher) and the location `$` reads.
/// Built from any run that holds these parts; it holds references only, so a run
/// builds one for its whole length and hands it to every expression.
struct ExpressionParts {
  template <class Run>
  ExpressionParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : scan(run.scan),
        diag(run.diag),
        eval(run.eval),
        symbols(run.symbols),
        loc(run.loc),
        module(run.module),
        line(run.line),
        observer(run.observer),
        view(run.view),
        pass(run.pass) {}

  Scanner& scan;
  Diagnostics& diag;
  EvaluatorState& eval;
  SymbolTable& symbols;
  const LocationState& loc;
  const ModuleState& module;
  const LineNumbering& line;
  AssemblyObserver* const& observer;  // null on the command line
  const RunView& view;
  const int& pass;  // 1 or 2 while a pass runs
};

/// Evaluates the expression starting at the current token into `result`.
void EvaluateExpression(const ExpressionParts& as, ExprResult& result);

}  // namespace zarn
