// What pass 1's statement loop works on: every part of the run but the listing and
// pass 2's statement state. Pass 1 reads the sources, sizes and defines, expands
// macros, opens sections and writes the scratch file; it lists nothing.
#pragma once

#include <vector>

#include "host/host.h"
#include "macro/macro_parts.h"
#include "pass1/intermediate_file.h"
#include "sections/object_writer.h"
#include "services/reporting.h"
#include "source/diagnostic_output.h"
#include "source/expression.h"
#include "source/file_search.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/observer.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "statements/instruction_forms.h"
#include "statements/size_check.h"
#include "tables/mnemonics.h"

namespace zarn {

/// References to the parts of a run pass 1 touches, under the run's own names, so
/// that each function below it takes the narrower parts it uses from it. Built once
/// per pass from the run.
struct Pass1Run {
  template <class Run>
  Pass1Run(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : host(run.host),
        report(run.report),
        search(run.search),
        predefined(run.predefined),
        pass(run.pass),
        sources(run.sources),
        scan(run.scan),
        diag(run.diag),
        log(run.log),
        mnemonicNames(run.mnemonicNames),
        eval(run.eval),
        symbols(run.symbols),
        loc(run.loc),
        module(run.module),
        line(run.line),
        observer(run.observer),
        view(run.view),
        expression(run.expression),
        object(run.object),
        mnemonics(run.mnemonics),
        macros(run.macros),
        temp(run.temp),
        sizeCheck(run.sizeCheck),
        operands(*this) {}

  Host& host;
  const Reporting& report;
  FileSearch& search;
  const std::vector<PredefinedSymbol>& predefined;
  int& pass;
  SourceStack& sources;
  Scanner& scan;
  Diagnostics& diag;
  DiagnosticLog& log;
  const MnemonicNames* const& mnemonicNames;
  EvaluatorState& eval;
  SymbolTable& symbols;
  LocationState& loc;
  ModuleState& module;
  LineNumbering& line;
  AssemblyObserver* const& observer;
  const RunView& view;
  const ExpressionParts& expression;
  ObjectWriter& object;
  MnemonicTable& mnemonics;
  MacroState& macros;
  IntermediateFile& temp;
  SizeCheck& sizeCheck;  // used by debug builds only
  // Built once per pass: handed to every instruction statement.
  const OperandParts operands;
};

}  // namespace zarn
