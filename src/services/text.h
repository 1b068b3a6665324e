// Text helpers shared by every layer: the banner, the blank test of the source
// language and upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarn {

/// The program's banner: the first console line and part of every listing header.
inline constexpr std::string_view kBanner = "ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005";

/// A blank or a tab: the characters that separate fields of a statement.
constexpr bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

/// The upper-case hexadecimal digit of the low 4 bits of `v`.
constexpr char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

}  // namespace zarn
