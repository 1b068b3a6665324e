// Text helpers shared by the assembler's layers: the banner, the blank test of the
// source language, upper-case hexadecimal digits and 4-digit decimal fields.
#pragma once

#include <cstdint>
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

/// Appends n as exactly 4 decimal digits: its last 4 digits, a negative n counted
/// down from 10000.
void AppendDecimal4(std::string& out, int n);
/// Stores those 4 digits at `out`; returns the end of them.
char* PutDecimal4(char* out, int n);

}  // namespace zarn
