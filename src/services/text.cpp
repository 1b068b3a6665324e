#include "services/text.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace zarn {

namespace {

/// "00" "01" ... "99": two digits per lookup.
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

}  // namespace

char* PutDecimal4(char* out, int n) {
  n %= 10000;
  if (n < 0) n += 10000;
  std::memcpy(out, kDigitPairs.data() + 2 * (n / 100), 2);
  std::memcpy(out + 2, kDigitPairs.data() + 2 * (n % 100), 2);
  return out + 4;
}

void AppendDecimal4(std::string& out, int n) {
  char digits[4];
  PutDecimal4(digits, n);
  out.append(digits, 4);
}

}  // namespace zarn
