/*
 * Builds sections and symbols directly in an Assembly and runs the expression evaluator on a
 * single operand, so that a test needs no source file. The diagnostic list is shared state: each
 * evaluation empties it, and the codes must be read before the next one.
 */
#include "support/fixtures.h"

#include <memory>

namespace zarn::test {

SectionRecord* AddSection(Assembly& as, SectionKind kind, std::string_view name) {
  auto s = std::make_unique<SectionRecord>();
  s->kind = kind;
  s->name = MakeName6(name);
  s->id = as.loc.nextSectionId++;
  as.loc.sectionList.push_back(std::move(s));
  // The list holds owning pointers, so this address survives later growth of the vector.
  return as.loc.sectionList.back().get();
}

SymbolEntry* AddSymbol(Assembly& as, std::string_view name, SymbolKind kind) {
  SymbolEntry* e = NewSymbol(as.symbols, MakeName6(name));
  e->kind = kind;
  InsertSymbol(as.symbols, as.diag, e);
  return e;
}

SymbolEntry* FindSymbol(const Assembly& as, std::string_view name) {
  return as.symbols.index.Find(SymbolIndex::Key(MakeName6(name)));
}

ExprResult EvaluateOperand(Assembly& as, std::string_view text, ExprResult seed) {
  as.diag.diagnosticCount = 0;
  LoadLine(as.scan, text);
  NextChar(as.scan);
  NextToken(as.scan, as.diag);
  EvaluateExpression(as, seed);
  return seed;
}

std::vector<int> RecordedCodes(const Diagnostics& diag) {
  std::vector<int> numbers;
  for (int i = 0; i < diag.diagnosticCount; ++i) {
    numbers.push_back(DiagnosticNumber(diag.diagnosticList[i]));
  }
  return numbers;
}

}  // namespace zarn::test
