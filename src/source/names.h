// Fixed-width names: every name the assembler handles is 6 characters, blank-padded,
// and compared as 6 characters; the module name is 8.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zarn {

using Name6 = std::array<char, 6>;
using Name8 = std::array<char, 8>;

/// The first 6 characters of `text`, blank-padded.
inline Name6 MakeName6(std::string_view text) {
  Name6 n;
  n.fill(' ');
  for (size_t i = 0; i < text.size() && i < n.size(); ++i) n[i] = text[i];
  return n;
}

/// The first 8 characters of `text`, blank-padded.
inline Name8 MakeName8(std::string_view text) {
  Name8 n;
  n.fill(' ');
  for (size_t i = 0; i < text.size() && i < n.size(); ++i) n[i] = text[i];
  return n;
}

inline std::string_view View(const Name6& n) { return std::string_view(n.data(), n.size()); }
inline std::string_view View(const Name8& n) { return std::string_view(n.data(), n.size()); }

inline constexpr Name6 kBlankName6 = {' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace zarn
