// Hints under a diagnostic: a lower-case name that would be valid in upper case, and
// the known name closest to an unknown mnemonic or symbol.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/diagnostic_record.h"

namespace zarn {

/// The names a hint may suggest for a mnemonic besides the built-in ones: the macros
/// the module has defined. The run's MacroAnswers gives them.
class MnemonicNames {
 public:
  /// Appends every name that the mnemonic field may hold now.
  virtual void AppendNames(std::vector<std::string>& names) const = 0;

 protected:
  ~MnemonicNames() = default;
};

/// The edit distance (insertions, deletions, substitutions, and transpositions of
/// two neighbours) between `a` and `b`.
int EditDistance(std::string_view a, std::string_view b);

/// The candidate closest to `word` within the distance a word of its length allows
/// (1 up to 3 characters, 2 for longer ones): empty when none is that close, or when
/// two candidates of different text are equally close (no guess between them).
std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates);

/// `word` in upper case when it holds a lower-case letter; empty otherwise.
std::string UpperCased(std::string_view word);

/// The hint notes for `record` (placed at its subject): with `upperValid` the
/// upper-case form of a lower-case subject is what the user meant; otherwise the
/// closest of `candidates`, if any.
void AddHints(DiagnosticRecord& record, bool upperValid,
              const std::vector<std::string>& candidates);

}  // namespace zarn
