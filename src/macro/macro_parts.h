// What the macro processor works on, and what it answers the layers below it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "macro/macro_state.h"
#include "services/reporting.h"
#include "source/diagnostic_hints.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/file_search.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "tables/mnemonics.h"

namespace zarn {

/// What the macro processor touches: its store, and the mnemonic rows a call's name
/// is checked against; the scanner with its diagnostics; the files an expansion or a
/// library opens; the run's report form; and the run's expression parts, through
/// which conditions and references evaluate, look symbols up and tell the watcher.
/// Built from any run that holds these parts. It holds references only, so one built
/// for a run stays true for the whole run.
struct MacroParts {
  template <class Run>
  MacroParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : macros(run.macros),
        mnemonics(run.mnemonics),
        scan(run.scan),
        diag(run.diag),
        sources(run.sources),
        search(run.search),
        host(run.host),
        report(run.report),
        expression(run.expression) {}

  MacroState& macros;
  MnemonicTable& mnemonics;
  Scanner& scan;
  Diagnostics& diag;
  SourceStack& sources;
  FileSearch& search;
  Host& host;
  const Reporting& report;
  const ExpressionParts& expression;  // the run's, handed to every expression
};

/// The row for the scanner's current token, or NoSuchMnemonic when the token is not
/// a name or no row has its 6 characters. Does not advance the scanner.
inline MnemonicEntry* LookupMnemonic(MnemonicTable& mnemonics, const Scanner& scan) {
  if (scan.tokenKind != Token::kName) return mnemonics.NoSuchMnemonic();
  MnemonicEntry* row = FindMnemonicRow(mnemonics, scan.tokenName);
  return row != nullptr ? row : mnemonics.NoSuchMnemonic();
}

/// What the macro processor answers the layers below it: the evaluator's
/// grave-accent references, from the macro variables; and, for a hint, the
/// mnemonics, directives and macros the mnemonic field may name.
class MacroAnswers final : public ReferenceValues, public MnemonicNames {
 public:
  explicit MacroAnswers(const MacroParts& parts) : parts_(parts) {}
  MacroAnswers(const MacroAnswers&) = delete;
  MacroAnswers& operator=(const MacroAnswers&) = delete;
  ~MacroAnswers() = default;

  std::int32_t GraveReference() override;
  void AppendNames(std::vector<std::string>& names) const override;

 private:
  MacroParts parts_;
};

}  // namespace zarn
