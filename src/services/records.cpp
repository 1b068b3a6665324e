/*
 * Stores a record under its 1-based number, filling any gap with blanks: writing record 5 of two
 * blanks 3 and 4.
 */
#include "services/records.h"

namespace zarn {

void WriteRecord(std::vector<BodyRecord>& file, int n, const char* area) {
  if (n < 1) return;
  if (static_cast<std::size_t>(n) > file.size()) {
    BodyRecord blank;
    blank.fill(' ');
    file.resize(static_cast<std::size_t>(n), blank);
  }
  std::memcpy(file[static_cast<std::size_t>(n) - 1].data(), area, kRecordSize);
}

}  // namespace zarn
