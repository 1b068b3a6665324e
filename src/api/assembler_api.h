// The assembler as a library: one call assembles a source over a host (the files,
// the clock and the outputs; the in-memory host runs a whole assembly without the
// disk) with the options of the command line, and returns what the run learnt
// besides its outputs: the diagnostics with their places, every symbol with its
// definition and its references, the macros, the files read and every statement of
// pass 2 with its location and bytes. `zarnasm -...` runs the same passes through
// the same entry (RunOptionMode), only without a watcher.
//
// Lines are numbered from 1, columns from 1; a column range ends before `endColumn`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "macro/macro_state.h"
#include "source/diagnostic_record.h"
#include "tables/messages.h"

namespace zarn::api {

/// A place in a file: the file as the run opened it, its line and a column range.
using Place = SourcePlace;

/// A diagnostic: the run's one record (what the command line renders), and the
/// statement it was listed under.
struct Diagnostic : DiagnosticRecord {
  int statement = -1;  // index into AssemblyResult::statements
};

enum class SymbolKind { kLabel, kConstant, kExternal, kUndefined, kPredefined };

/// One occurrence of a symbol: `generated` when it stands in a line a macro call
/// generated (then `place` is the call, narrowed to the name where the call names it).
struct Occurrence {
  Place place;
  bool definition = false;
  bool generated = false;
  int statement = -1;
};

struct Symbol {
  std::string name;  // without trailing blanks
  std::string module;
  SymbolKind kind = SymbolKind::kUndefined;
  std::uint16_t value = 0;
  bool absolute = false;
  std::string section;    // "absolute", "program", "data" or "common NAME"
  bool exported = false;  // named by DEF
  bool hasDefinition = false;
  Occurrence definition;
  std::vector<Occurrence> references;  // every other occurrence, in source order
};

struct Macro {
  std::string name;
  std::vector<std::string> parameters;
  Place definition;     // the $MACRO line
  std::string library;  // the library file it was read from; empty for the source
};

struct Statement {
  int file = -1;  // index into AssemblyResult::files; a generated line: its outermost call's
  int line = 0;
  bool generated = false;
  int call = -1;  // a generated line: the statement of the call that generated it
  std::string text;
  bool hasLocation = false;
  std::uint16_t location = 0;
  std::string section;
  std::vector<std::uint8_t> bytes;
  std::vector<int> expansion;  // a macro call: the statements it generated, in order
  std::string module;
};

struct Module {
  std::string name;  // by IDT; NO$IDT without one
  std::string file;
  int firstLine = 0;
  int lastLine = 0;
  int firstStatement = 0;
  int endStatement = 0;  // one past the last
};

struct AssemblyResult {
  int exitStatus = 0;      // as zarnasm's
  std::string usageError;  // the options could not be parsed (nothing was assembled)
  std::vector<Diagnostic> diagnostics;
  std::vector<Symbol> symbols;
  std::vector<Macro> macros;
  std::vector<std::string> filesRead;  // the source, then every COPY and library file read
  std::vector<std::string> files;      // the files the statements stand in, by Statement::file
  std::vector<Statement> statements;
  std::vector<Module> modules;
};

struct Request {
  std::string source;  // the main source as the host opens it
  /// Options as the command line takes them (-I DIR, -D NAME[=VALUE], -o, -l,
  /// --diagnostics=...): one argument each. Without -o nothing is asked of the host
  /// but the default object; a host in memory keeps it.
  std::vector<std::string> options;
  ExpansionLimits limits;
  /// Room for this many statements is made at the start (an editor passes the
  /// count of the previous assembly of the same source); 0 for none.
  std::size_t statementsExpected = 0;
};

/// Assembles `request.source` over `host`. The outputs go to the host as on the
/// command line (the object, a listing when -l names one, $TEMP.DAT and $NLIB.DAT).
AssemblyResult Assemble(const Request& request, Host& host);

/// The text of a kind, for people ("label", "constant", ...).
const char* KindName(SymbolKind kind);

}  // namespace zarn::api
