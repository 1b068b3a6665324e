// The assembly context: all program-wide state of one run, split into one plain
// struct per subsystem and passed explicitly, so a whole run can happen in-process.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "listing/listing.h"
#include "macro/macro_state.h"
#include "pass1/intermediate_file.h"
#include "pass1/module_state.h"
#include "pass1/sections.h"
#include "pass2/object_writer.h"
#include "pass2/pass_two.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/file_search.h"
#include "source/reporting.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "tables/mnemonics.h"

namespace zarn {

struct FileNames {
  std::string source;   // e.g. PROG.ASM
  std::string listing;  // e.g. PROG.LST
  std::string object;   // e.g. PROG.MPO
  // The dialogue refused a name and the console input ended before the file it was
  // meant for was named: nothing is to be assembled.
  bool refused = false;
};

struct Assembly {
  explicit Assembly(Host& h) : host(h) {}
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  Host& host;
  FileNames names;
  Reporting report;
  FileSearch search;
  std::vector<PredefinedSymbol> predefined;  // -D, entered at the start of every module
  int Pass = 0;                              // 1 or 2 while a pass runs

  SourceStack sources;
  Scanner scan;
  Diagnostics diag;
  EvaluatorState eval;
  SymbolTable symbols;
  MnemonicTable mnemonics;
  LocationState loc;
  ModuleState module;
  IntermediateFile temp;
  ObjectWriter object;
  Listing listing;
  Pass2State pass2;
  MacroState macros;

  bool outputFailed = false;  // an output file could not be created or written
};

}  // namespace zarn
