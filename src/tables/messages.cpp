// The diagnostic texts of ZARN_DIAGNOSTICS, each blank-padded to 32 characters.
#include "tables/messages.h"

#include <array>
#include <string_view>

namespace zarn {

namespace {

// Turns the diagnostic list into tables at compile time and serves names and padded texts from
// them. Rows are indexed by number, so the static assertions on order and length must hold for the
// lookups to be right. The returned views point into constant tables and stay valid for the whole
// run.
struct MessageRow {
  int number;
  std::string_view name;  // the enumerator without its k
  std::string_view text;
};

// substr(1) drops the k, so kInvalidOpcode becomes "InvalidOpcode". Too many rows fail to compile;
// too few leave zeroed rows, which the order check rejects.
constexpr std::array<MessageRow, kMessageCount> kRows = {{
#define ZARN_DIAGNOSTIC_ROW(name, number, text) {number, std::string_view(#name).substr(1), text},
    ZARN_DIAGNOSTICS(ZARN_DIAGNOSTIC_ROW)
#undef ZARN_DIAGNOSTIC_ROW
}};

constexpr bool RowsInNumberOrder() {
  for (int i = 0; i < kMessageCount; ++i) {
    if (kRows[i].number != i) return false;
  }
  return true;
}

constexpr bool TextsFit() {
  for (const MessageRow& row : kRows) {
    const std::string_view t = row.text;
    if (t.empty() || t.size() > kMessageWidth || t.front() == ' ') return false;
  }
  return true;
}

static_assert(RowsInNumberOrder(), "the diagnostics are listed by number, without a gap");
static_assert(TextsFit(), "every message is 1 to 32 characters and starts with a non-blank");

using PaddedText = std::array<char, kMessageWidth>;

constexpr std::array<PaddedText, kMessageCount> Pad() {
  std::array<PaddedText, kMessageCount> table{};
  for (int i = 0; i < kMessageCount; ++i) {
    for (int j = 0; j < kMessageWidth; ++j) {
      // "SYNTAX ERROR" has 12 characters, so columns 12 to 31 become blanks.
      table[i][j] = j < static_cast<int>(kRows[i].text.size()) ? kRows[i].text[j] : ' ';
    }
  }
  return table;
}

constexpr std::array<PaddedText, kMessageCount> kPadded = Pad();

constexpr PaddedText kBlankText = [] {
  PaddedText t{};
  for (char& c : t) c = ' ';
  return t;
}();

}  // namespace

std::string_view DiagnosticName(DiagnosticCode code) {
  const int n = DiagnosticNumber(code);
  // An enum value can be cast from any byte, so numbers from 64 up get an empty name.
  return n < kMessageCount ? kRows[n].name : std::string_view();
}

std::string_view MessageText(DiagnosticCode code) {
  const int n = DiagnosticNumber(code);
  const PaddedText& t = n < kMessageCount ? kPadded[n] : kBlankText;
  return std::string_view(t.data(), t.size());
}

}  // namespace zarn
