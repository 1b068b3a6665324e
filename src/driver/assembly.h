// One run of the assembler: the plain parts every layer works on, side by side, the
// file names settled by the dialogue and the output failure flag. A whole run happens
// in-process on one of these; each function takes the parts it uses (or a small struct
// of references to them, built from the run).
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "listing/listing.h"
#include "macro/macro_parts.h"
#include "pass1/intermediate_file.h"
#include "sections/object_writer.h"
#include "services/reporting.h"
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
#include "statements/pass2_state.h"
#include "statements/size_check.h"
#include "tables/mnemonics.h"

namespace zarn {

struct FileNames {
  std::string source;   // e.g. PROG.ASM
  std::string listing;  // e.g. PROG.LST; empty: no listing is written
  std::string object;   // e.g. PROG.MPO; empty: no object is written
  // The dialogue refused a name and the console input ended before the file it was
  // meant for was named: nothing is to be assembled.
  bool refused = false;
  // Names from the dialogue take NUL as the null device; typed paths do not.
  NulName nul = NulName::kNullDevice;
};

struct Assembly {
  explicit Assembly(Host& h);
  Assembly(const Assembly&) = delete;  // the parts refer to each other
  Assembly& operator=(const Assembly&) = delete;

  Host& host;
  Reporting report;
  FileSearch search;
  std::vector<PredefinedSymbol> predefined;  // -D, entered at the start of every module
  int pass = 0;                              // 1 or 2 while a pass runs

  // The sources and the statement in hand.
  SourceStack sources;
  Scanner scan;
  Diagnostics diag;
  DiagnosticLog log;  // the records kept for a json or sarif document
  LineNumbering line;
  // What a statement means: the evaluator, the symbols, the location, the module's
  // results, the mnemonic rows and the macro processor.
  EvaluatorState eval;
  SymbolTable symbols;
  LocationState loc;
  ModuleState module;
  MnemonicTable mnemonics;
  MacroState macros;
  // What the passes write and carry: the object, the listing, the scratch file,
  // pass 2's statement state and the sizes pass 1 reserved (debug builds check them).
  ObjectWriter object;
  Listing listing;
  IntermediateFile temp;
  Pass2State pass2;
  SizeCheck sizeCheck;

  FileNames names;
  bool outputFailed = false;  // an output file could not be created or written

  // Told what pass 2 does, statement by statement; null on the command line.
  AssemblyObserver* observer = nullptr;
  // Built once over the parts above: what a watcher reads, what every expression
  // takes, and the macro processor's answers to the evaluator and the hints.
  RunView view{sources, search, scan, loc, module, symbols};
  ExpressionParts expression{*this};
  MacroAnswers answers{*this};
  const MnemonicNames* mnemonicNames = &answers;  // for hints
};

/// A problem of the run itself (a file that cannot be opened, created or written):
/// on the console in the console form (without the reason), "zarnasm: error: TEXT:
/// REASON" in the gnu form, a record without a place in the json and sarif forms.
void ReportRunError(Assembly& as, const std::string& text, const std::string& reason = {});

/// Creates the object file, (the in-memory) $TEMP.DAT and the listing file, clears
/// the tables, builds the mnemonic rows, NoSuchMnemonic and the register symbols.
/// False when an output file could not be created (a console line says which).
bool StartAssembly(Assembly& as);

}  // namespace zarn
