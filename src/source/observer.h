// What a run tells a watcher besides its outputs: each statement of pass 2 as it is
// read, the bytes it lists, its diagnostics, every occurrence of a symbol, the
// macro definitions and the symbols of each module before they are released. The
// command line runs without a watcher (the run's pointer is null); the
// assembler's library interface collects its structured result through one.
#pragma once

#include <cstdint>
#include <string>

#include "services/names.h"
#include "source/diagnostic_record.h"

namespace zarn {

struct FileSearch;
struct LocationState;
struct ModuleState;
struct Scanner;
struct SourceStack;
struct SymbolEntry;
struct SymbolTable;

/// What a watcher may read of the run at the statement in hand: the files being read
/// and those read so far, the line, the location, the module and its symbols. A run holds one,
/// built once over its own parts.
struct RunView {
  const SourceStack& sources;
  const FileSearch& search;
  const Scanner& scan;
  const LocationState& loc;
  const ModuleState& module;
  const SymbolTable& symbols;
};

class AssemblyObserver {
 public:
  /// A line of the main source or a COPY file (generated = false), or a line a
  /// macro call generated, stands in the line buffer (pass 2).
  virtual void StatementRead(const RunView& as, bool generated) = 0;
  /// A macro call's expansion begins (its call line is the statement in hand) or ends.
  virtual void CallBegun(const RunView& as) = 0;
  virtual void CallEnded(const RunView& as) = 0;
  /// The statement in hand lists `count` bytes (1 or 2; a word high byte first) of
  /// `value` at `location`, or a location alone (count 0, value unused).
  virtual void BytesListed(const RunView& as, std::uint16_t location, int count,
                           std::uint16_t value) = 0;
  /// The statement in hand lists the diagnostic `record`.
  virtual void DiagnosticListed(const RunView& as, const DiagnosticRecord& record) = 0;
  /// A symbol named `name` is looked up by the statement in hand (pass 2); `asUse`
  /// as LookupSymbol takes it.
  virtual void SymbolLookedUp(const RunView& as, const SymbolEntry& entry, const Name6& name,
                              bool asUse) = 0;
  /// A macro definition begins: in the statement in hand (file empty) or in the
  /// library file `file` at `line`, whose text is `text`.
  virtual void MacroDefined(const RunView& as, const Name6& name, const std::string& file, int line,
                            const std::string& text) = 0;
  /// Pass 2 reached the end of a module; its symbols are still in the table.
  virtual void ModuleEnded(const RunView& as) = 0;

 protected:
  ~AssemblyObserver() = default;
};

}  // namespace zarn
