// Copying a line out of a read buffer sixteen characters at a time while its LF is
// looked for: the inner step of InputFile::nextLineField.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn {

/// The characters one step of the line copy handles.
inline constexpr std::size_t kLineChunk = 16;

/// The portable step: copies the characters of the kLineChunk at `from` that come
/// before the first LF among them to `to` (which holds blanks already) and returns
/// their number, kLineChunk when the chunk holds no LF.
inline std::size_t CopyChunkToLineEndPortable(const char* from, char* to) {
  const void* lf = std::memchr(from, '\n', kLineChunk);
  const std::size_t n =
      lf == nullptr ? kLineChunk : static_cast<std::size_t>(static_cast<const char*>(lf) - from);
  std::memcpy(to, from, n);
  return n;
}

#if defined(__SSE2__)

/// kLineChunk bytes of all ones, then kLineChunk zero bytes: the kLineChunk bytes
/// from index kLineChunk - n on keep the first n bytes of a chunk.
inline constexpr std::array<unsigned char, 2 * kLineChunk> kKeepFirstBytes = [] {
  std::array<unsigned char, 2 * kLineChunk> bytes{};
  for (std::size_t i = 0; i < kLineChunk; ++i) bytes[i] = 0xFF;
  return bytes;
}();

/// As CopyChunkToLineEndPortable, with one compare for the sixteen characters; the
/// chunk is stored whole, with blanks from the LF on.
inline std::size_t CopyChunkToLineEnd(const char* from, char* to) {
  __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const unsigned lfs =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
  if (lfs != 0) {
    const std::size_t n = static_cast<std::size_t>(std::countr_zero(lfs));
    const __m128i keep =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepFirstBytes.data() + kLineChunk - n));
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
  return CopyChunkToLineEndPortable(from, to);
}

#endif

}  // namespace zarn
