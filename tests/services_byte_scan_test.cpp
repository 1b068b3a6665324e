// The word and vector searches against their plain twins, over every position of
// the byte they look for and its absence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "services/byte_scan.h"

namespace zarn {
namespace {

TEST(ByteScan, CopyUpToTheLineEnd) {
  // Every place of the first LF in a chunk, and none; a second LF and NUL bytes are
  // characters of the chunk like any other.
  for (std::size_t lf = 0; lf <= kLineChunk; ++lf) {
    SCOPED_TRACE("LF at " + std::to_string(lf));
    std::string chunk(
        "ab\0d\xff"
        "FGHIJ\nLMNOP",
        kLineChunk);
    if (lf < kLineChunk) chunk[lf] = '\n';
    if (lf > 10) chunk[10] = 'k';
    const std::size_t before = std::min(chunk.find('\n'), kLineChunk);
    const std::string expected = chunk.substr(0, before) + std::string(kLineChunk - before, ' ');
    std::string fast(kLineChunk, ' ');
    std::string plain(kLineChunk, ' ');
    EXPECT_EQ(CopyChunkToLineEnd(chunk.data(), fast.data()), before);
    EXPECT_EQ(CopyChunkToLineEndPlain(chunk.data(), plain.data()), before);
    EXPECT_EQ(fast, expected);
    EXPECT_EQ(plain, expected);
  }
}

TEST(ByteScan, FindEitherByte) {
  // A 40-byte text with room for the words read past its end; each of the two bytes
  // at every place, before and after the range asked about, and neither.
  const int last = 30;
  for (int from : {0, 1, 7, 8, 29, 30, 31}) {
    for (int place = -1; place < 40; ++place) {
      for (char mark : {'$', '~'}) {
        std::string text(48, 'x');
        text[5] = '\0';
        if (place >= 0) text[static_cast<std::size_t>(place)] = mark;
        SCOPED_TRACE("from " + std::to_string(from) + ", '" + mark + "' at " +
                     std::to_string(place));
        const int expected = FindEitherBytePlain(text.data(), from, last, '$', '~');
        EXPECT_EQ(FindEitherByte(text.data(), from, last, '$', '~'), expected);
        const bool inRange = place >= from && place <= last;
        EXPECT_EQ(expected, inRange ? place : std::max(from, last + 1));
      }
    }
  }
}

TEST(ByteScan, LeadingBlanksAndLastNonBlank) {
  for (int place = -1; place < 24; ++place) {
    SCOPED_TRACE("non-blank at " + std::to_string(place));
    std::string text(32, ' ');
    if (place >= 0) text[static_cast<std::size_t>(place)] = '\t';
    const int lead = LeadingBlanksPlain(text.data());
    EXPECT_EQ(LeadingBlanks(text.data()), lead);
    EXPECT_EQ(lead, place >= 0 && place < 8 ? place : 8);
    for (int last : {0, 1, 7, 8, 9, 16, 23}) {
      SCOPED_TRACE("last " + std::to_string(last));
      const int found = LastNonBlankPlain(text.data(), last);
      EXPECT_EQ(LastNonBlank(text.data(), last), found);
      EXPECT_EQ(found, place >= 1 && place <= last ? place : 0);
    }
  }
}

}  // namespace
}  // namespace zarn
