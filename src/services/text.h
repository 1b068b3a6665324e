// Text helpers shared by the assembler's layers: the banner, the blank test of the
// source language, upper-case hexadecimal digits and 4-digit decimal fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "objfmt/object_format.h"

namespace zarn {

/// The program's banner: the first console line and part of every listing header.
inline constexpr std::string_view kBanner = "ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005";

/// A blank or a tab: the characters that separate fields of a statement.
constexpr bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

/// The upper-case hexadecimal digit of the low 4 bits of `v`.
constexpr char HexDigit(unsigned v) { return objfmt::kHexDigits[v & 0xF]; }

/// Appends `value` as 4 upper-case hexadecimal digits.
using objfmt::AppendHex4;

/// "00" "01" ... "99": two decimal digits per lookup.
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
inline constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

/// Stores n as exactly 4 decimal digits at `out`: its last 4 digits, a negative n
/// counted down from 10000. Returns the end of them.
inline char* PutDecimal4(char* out, int n) {
  if (static_cast<unsigned>(n) >= 10000) {
    n %= 10000;
    if (n < 0) n += 10000;
  }
  const auto u = static_cast<unsigned>(n);
  std::memcpy(out, kDigitPairs.data() + 2 * (u / 100), 2);
  std::memcpy(out + 2, kDigitPairs.data() + 2 * (u % 100), 2);
  return out + 4;
}

/// Appends those 4 digits.
void AppendDecimal4(std::string& out, int n);

/// Writes v at column p of a 115-character line (`line[1..115]`: indexed by column,
/// counted from 1 as the scanner's lineBuffer is) in a field of width w, radix 10 or
/// 16: 0 done, 1 does not fit, 2 bad radix.
int FormatNumber(char* line, int p, std::int16_t v, int w, int radix);

/// The file name held in a 60-character blank-padded field (trailing blanks are not
/// part of a host file name).
std::string BindLongName(const char* name60);

}  // namespace zarn
