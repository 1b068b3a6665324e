// Files of numbered 116-byte records, held in memory (the macro body store).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace zarn {

/// A record of a file of numbered records (the macro body store).
inline constexpr int kRecordSize = 116;
using BodyRecord = std::array<char, kRecordSize>;

/// Record n (1-based) of a file of 116-byte records; missing records read as blanks.
/// Inline: every macro body line is read back through it at each expansion.
inline void ReadRecord(const std::vector<BodyRecord>& file, int n, char* area) {
  if (n >= 1 && static_cast<std::size_t>(n) <= file.size()) {
    std::memcpy(area, file[static_cast<std::size_t>(n) - 1].data(), kRecordSize);
  } else {
    std::memset(area, ' ', kRecordSize);
  }
}
/// Writes record n, extending the file with blank records when needed.
void WriteRecord(std::vector<BodyRecord>& file, int n, const char* area);

}  // namespace zarn
