/*
 * Formats into a four-byte stack buffer, then appends it by length, since the digits carry no
 * terminator.
 */
#include "services/text.h"

namespace zarn {

void AppendDecimal4(std::string& out, int n) {
  char digits[4];
  PutDecimal4(digits, n);
  out.append(digits, 4);
}

}  // namespace zarn
