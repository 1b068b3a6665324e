#include "services/text.h"

namespace zarn {

void AppendDecimal4(std::string& out, int n) {
  n %= 10000;
  if (n < 0) n += 10000;
  const char digits[4] = {static_cast<char>('0' + n / 1000), static_cast<char>('0' + n / 100 % 10),
                          static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  out.append(digits, 4);
}

}  // namespace zarn
