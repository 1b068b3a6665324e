/*
 * Builds the "did you mean" notes that stand under a diagnostic. AddHints takes one of two paths:
 * the caller already knows that the upper-case form is meant, or ClosestName measures the subject
 * against the candidates with EditDistance and gives a name only when one is clearly nearest. No
 * function here keeps state between calls.
 */
#include "source/diagnostic_hints.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zarn {

int EditDistance(std::string_view a, std::string_view b) {
  // Names are short: the rows live on the stack; a longer word is cut, which only
  // makes it farther from every name.
  constexpr std::size_t kLongest = 31;
  const std::size_t n = std::min(a.size(), kLongest);
  const std::size_t m = std::min(b.size(), kLongest);
  std::array<int, kLongest + 1> before{}, previous{}, row{};
  // Row 0: reaching the first j characters of b from an empty prefix takes j insertions.
  for (std::size_t j = 0; j <= m; ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
      // Swapped neighbours cost 1 instead of two substitutions. For "MVO" and "MOV" at i = j = 3
      // the swap matches, and before[1] + 1 = 0 + 1 gives 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // The order matters: previous has to move into before while it still holds row i - 1.
    before = previous;
    previous = row;
  }
  return previous[m];
}

std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates) {
  if (word.empty()) return {};
  const int allowed = word.size() <= 3 ? 1 : 2;
  int best = allowed + 1;
  std::string found;
  bool tie = false;
  for (const std::string& candidate : candidates) {
    if (candidate.empty() || candidate == word) continue;
    const std::size_t longer = std::max(candidate.size(), word.size());
    const std::size_t shorter = std::min(candidate.size(), word.size());
    // The lengths' difference is a lower bound of the distance, so such a candidate cannot
    // qualify.
    if (longer - shorter > static_cast<std::size_t>(allowed)) continue;
    const int d = EditDistance(word, candidate);
    if (d < best) {
      best = d;
      found = candidate;
      tie = false;
    } else if (d == best && candidate != found) {
      // A later candidate with a smaller distance clears the tie again.
      tie = true;
    }
  }
  return tie ? std::string() : found;
}

std::string UpperCased(std::string_view word) {
  bool lower = false;
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      lower = true;
    }
  }
  return lower ? upper : std::string();
}

void AddHints(DiagnosticRecord& record, bool upperValid,
              const std::vector<std::string>& candidates) {
  DiagnosticNote note;
  note.place = record.place;
  if (upperValid) {
    note.message =
        "names and mnemonics are upper case; did you mean '" + UpperCased(record.subject) + "'?";
  } else {
    const std::string closest = ClosestName(record.subject, candidates);
    if (closest.empty()) return;
    note.message = "did you mean '" + closest + "'?";
  }
  record.notes.insert(record.notes.begin(), std::move(note));
}

}  // namespace zarn
