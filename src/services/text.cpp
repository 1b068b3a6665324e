#include "services/text.h"

namespace zarn {

char* PutDecimal4(char* out, int n) {
  n %= 10000;
  if (n < 0) n += 10000;
  out[0] = static_cast<char>('0' + n / 1000);
  out[1] = static_cast<char>('0' + n / 100 % 10);
  out[2] = static_cast<char>('0' + n / 10 % 10);
  out[3] = static_cast<char>('0' + n % 10);
  return out + 4;
}

void AppendDecimal4(std::string& out, int n) {
  char digits[4];
  PutDecimal4(digits, n);
  out.append(digits, 4);
}

}  // namespace zarn
