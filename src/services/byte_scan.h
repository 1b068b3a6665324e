// Searches over runs of characters, a word or a vector at a time, each beside a
// plain twin that gives the same answer a character at a time (the tests hold every
// fast form to its twin). The fast forms may read up to seven bytes past the last
// position they are asked about; callers keep that many readable bytes there.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn {

/// The characters one step of CopyChunkToLineEnd handles.
inline constexpr std::size_t kLineChunk = 16;

/// Copies the characters of the kLineChunk at `from` that come before the first LF
/// among them to `to` (which holds blanks already) and returns their number,
/// kLineChunk when the chunk holds no LF. The plain twin of CopyChunkToLineEnd.
inline std::size_t CopyChunkToLineEndPlain(const char* from, char* to) {
  const void* lf = std::memchr(from, '\n', kLineChunk);
  const std::size_t n =
      lf == nullptr ? kLineChunk : static_cast<std::size_t>(static_cast<const char*>(lf) - from);
  std::memcpy(to, from, n);
  return n;
}

#if defined(__SSE2__)

namespace byte_scan_detail {
/// kLineChunk bytes of all ones, then kLineChunk zero bytes: the kLineChunk bytes
/// from index kLineChunk - n on keep the first n bytes of a chunk.
inline constexpr std::array<unsigned char, 2 * kLineChunk> kKeepFirstBytes = [] {
  std::array<unsigned char, 2 * kLineChunk> bytes{};
  for (std::size_t i = 0; i < kLineChunk; ++i) bytes[i] = 0xFF;
  return bytes;
}();
}  // namespace byte_scan_detail

/// As CopyChunkToLineEndPlain; the chunk is stored whole, with blanks from the LF on.
inline std::size_t CopyChunkToLineEnd(const char* from, char* to) {
  __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const unsigned lfs =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
  if (lfs != 0) {
    const std::size_t n = static_cast<std::size_t>(std::countr_zero(lfs));
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
        byte_scan_detail::kKeepFirstBytes.data() + kLineChunk - n));
    const __m128i blanks = _mm_set1_epi8(' ');
    // The kept bytes of the chunk, blanks elsewhere.
    chunk = _mm_xor_si128(blanks, _mm_and_si128(_mm_xor_si128(chunk, blanks), keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chunk);
    return n;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chunk);
  return kLineChunk;
}

#else

inline std::size_t CopyChunkToLineEnd(const char* from, char* to) {
  return CopyChunkToLineEndPlain(from, to);
}

#endif

inline constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;

namespace byte_scan_detail {
inline constexpr std::uint64_t kByteOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kByteHighs = 0x8080808080808080ull;

/// The word whose eight bytes are all `c`.
constexpr std::uint64_t EightOf(char c) { return kByteOnes * static_cast<unsigned char>(c); }

/// The high bit of each zero byte of `word`, exact for the lowest one (a borrow may
/// mark bytes above it too).
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  return (word - kByteOnes) & ~word & kByteHighs;
}

inline std::uint64_t LoadWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
}  // namespace byte_scan_detail

/// The first index from `from` to `last` whose byte is `a` or `b`; last + 1 when
/// there is none. The plain twin of FindEitherByte.
inline int FindEitherBytePlain(const char* text, int from, int last, char a, char b) {
  while (from <= last && text[from] != a && text[from] != b) ++from;
  return from;
}

/// As FindEitherBytePlain, eight bytes a step.
inline int FindEitherByte(const char* text, int from, int last, char a, char b) {
  using namespace byte_scan_detail;
  if constexpr (std::endian::native == std::endian::little) {
    for (; from <= last; from += 8) {
      const std::uint64_t word = LoadWord(text + from);
      const std::uint64_t hits = ZeroBytes(word ^ EightOf(a)) | ZeroBytes(word ^ EightOf(b));
      if (hits != 0) {
        const int at = from + std::countr_zero(hits) / 8;
        return at < last + 1 ? at : last + 1;
      }
    }
    return last + 1;
  } else {
    return FindEitherBytePlain(text, from, last, a, b);
  }
}

/// The number of blanks (0 to 8) that begin the eight bytes at `at`. The plain
/// twin of LeadingBlanks.
inline int LeadingBlanksPlain(const char* at) {
  int n = 0;
  while (n < 8 && at[n] == ' ') ++n;
  return n;
}

/// As LeadingBlanksPlain, with one compare of the eight bytes.
inline int LeadingBlanks(const char* at) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t differs = byte_scan_detail::LoadWord(at) ^ kEightBlanks;
    return differs == 0 ? 8 : std::countr_zero(differs) / 8;
  } else {
    return LeadingBlanksPlain(at);
  }
}

/// The highest index from 1 to `last` whose byte is not a blank, 0 when every one
/// is (index 0 is not looked at). The plain twin of LastNonBlank.
inline int LastNonBlankPlain(const char* text, int last) {
  while (last > 0 && text[last] == ' ') --last;
  return last;
}

/// As LastNonBlankPlain, eight bytes a step while they are all blanks.
inline int LastNonBlank(const char* text, int last) {
  while (last >= 8) {
    const std::uint64_t differs = byte_scan_detail::LoadWord(text + last - 7) ^ kEightBlanks;
    if (differs != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        // The highest byte that differs is the last one that is not a blank.
        return last - 7 + (63 - std::countl_zero(differs)) / 8;
      }
      break;
    }
    last -= 8;
  }
  return LastNonBlankPlain(text, last);
}

}  // namespace zarn
