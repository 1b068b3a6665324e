// Fixed-width names: every name the assembler handles is 6 characters, blank-padded,
// and compared as 6 characters; the module name is 8.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

/// True when the names are equal; two loads and compares instead of a call to memcmp.
inline bool SameName(const Name6& a, const Name6& b) {
  std::uint32_t headA, headB;
  std::uint16_t tailA, tailB;
  std::memcpy(&headA, a.data(), 4);
  std::memcpy(&headB, b.data(), 4);
  std::memcpy(&tailA, a.data() + 4, 2);
  std::memcpy(&tailB, b.data() + 4, 2);
  return headA == headB && tailA == tailB;
}

/// The symbol and mnemonic tables hash names onto 61 chains; head 61 stays empty.
inline constexpr int kHashHeads = 62;
inline constexpr int kHashChains = 61;

/// The chain of a name: its first character plus each further non-blank character
/// times its position (2..6), modulo the number of chains.
inline int HashName(const Name6& name) {
  int sum = static_cast<unsigned char>(name[0]);
  for (int i = 2; i <= 6; ++i) {
    char c = name[i - 1];
    if (c != ' ') sum += i * static_cast<unsigned char>(c);
  }
  return sum % kHashChains;
}

/// The 6 characters of a name packed into one integer (an index key).
inline std::uint64_t PackName(const Name6& name) {
  if constexpr (std::endian::native == std::endian::little) {
    // Two loads and a byte swap: the first character ends up highest, as below.
    std::uint32_t head;
    std::uint16_t tail;
    std::memcpy(&head, name.data(), 4);
    std::memcpy(&tail, name.data() + 4, 2);
    return __builtin_bswap64(head | std::uint64_t{tail} << 32) >> 16;
  }
  std::uint64_t key = 0;
  for (char c : name) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

}  // namespace zarn
