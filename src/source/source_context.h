// The state the source layer works on: the files being read, the scanner, the
// statement's diagnostics, the evaluator, the symbol table, the location, the
// module's results and the numbering of the current line. Each layer above extends
// this context with the state it owns.
#pragma once

#include <vector>

#include "host/host.h"
#include "services/reporting.h"
#include "source/diagnostic_hints.h"
#include "source/diagnostic_output.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/file_search.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/observer.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"

namespace zarn {

struct SourceContext {
  explicit SourceContext(Host& h) : host(h) { diag.scanner = &scan; }
  SourceContext(const SourceContext&) = delete;
  SourceContext& operator=(const SourceContext&) = delete;

  Host& host;
  Reporting report;
  FileSearch search;
  std::vector<PredefinedSymbol> predefined;  // -D, entered at the start of every module
  int Pass = 0;                              // 1 or 2 while a pass runs

  SourceStack sources;
  Scanner scan;
  Diagnostics diag;
  DiagnosticLog log;                             // the records kept for a json or sarif document
  const MnemonicNames* mnemonicNames = nullptr;  // for hints; set by the context with macros
  EvaluatorState eval;
  SymbolTable symbols;
  LocationState loc;
  ModuleState module;
  LineNumbering line;
  // Told what pass 2 does, statement by statement; null on the command line.
  AssemblyObserver* observer = nullptr;
  RunView view{sources, search, scan, loc, module, symbols};
  // Handed to every expression the run reads.
  ExpressionParts expression{*this};
};

}  // namespace zarn
