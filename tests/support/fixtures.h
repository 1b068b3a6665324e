// Building assembly state by hand for tests that drive one subsystem directly:
// sections, symbols entered as the assembler enters them, operand evaluation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/assembly.h"

namespace zarn::test {

/// Appends a section record of that kind (and common name) with a fresh id.
SectionRecord* AddSection(Assembly& as, SectionKind kind, std::string_view name = "");

/// A new symbol of that kind, entered at the head of its chain with InsertSymbol.
SymbolEntry* AddSymbol(Assembly& as, std::string_view name,
                       SymbolKind kind = SymbolKind::kUndefined);

/// The symbol of that name in the table, or nullptr; creates and records nothing.
SymbolEntry* FindSymbol(const Assembly& as, std::string_view name);

/// Evaluates `text` as an operand (scanner on its first token, as callers leave it)
/// with an empty diagnostic list, starting from `seed` so that a field the
/// evaluator fails to set shows.
ExprResult EvaluateOperand(Assembly& as, std::string_view text, ExprResult seed);

/// The codes recorded for the current statement, in recording order.
std::vector<int> RecordedCodes(const Diagnostics& diag);

}  // namespace zarn::test
