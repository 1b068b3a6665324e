// What a run tells a watcher besides its outputs: each statement of pass 2 as it is
// read, the bytes it lists, its diagnostics, every occurrence of a symbol, the
// macro definitions and the symbols of each module before they are released. The
// command line runs without a watcher (the context's pointer is null); the
// assembler's library interface collects its structured result through one.
#pragma once

#include <cstdint>
#include <string>

#include "services/names.h"
#include "source/diagnostic_record.h"

namespace zarn {

struct SourceContext;
struct SymbolEntry;

class AssemblyObserver {
 public:
  /// A line of the main source or a COPY file (generated = false), or a line a
  /// macro call generated, stands in the line buffer (pass 2).
  virtual void statementRead(const SourceContext& as, bool generated) = 0;
  /// A macro call's expansion begins (its call line is the statement in hand) or ends.
  virtual void callBegun(const SourceContext& as) = 0;
  virtual void callEnded(const SourceContext& as) = 0;
  /// The statement in hand lists `count` bytes (1 or 2; a word high byte first) of
  /// `value` at `location`, or a location alone (count 0, value unused).
  virtual void bytesListed(const SourceContext& as, std::uint16_t location, int count,
                           std::uint16_t value) = 0;
  /// The statement in hand lists the diagnostic `record`.
  virtual void diagnosticListed(const SourceContext& as, const DiagnosticRecord& record) = 0;
  /// A symbol named `name` is looked up by the statement in hand (pass 2); `asUse`
  /// as LookupSymbol takes it.
  virtual void symbolLookedUp(const SourceContext& as, const SymbolEntry& entry, const Name6& name,
                              bool asUse) = 0;
  /// A macro definition begins: in the statement in hand (file empty) or in the
  /// library file `file` at `line`, whose text is `text`.
  virtual void macroDefined(const SourceContext& as, const Name6& name, const std::string& file,
                            int line, const std::string& text) = 0;
  /// Pass 2 reached the end of a module; its symbols are still in the table.
  virtual void moduleEnded(const SourceContext& as) = 0;

 protected:
  ~AssemblyObserver() = default;
};

}  // namespace zarn
