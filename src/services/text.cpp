#include "services/text.h"

#include <algorithm>
#include <cstdlib>

namespace zarn {

void AppendDecimal4(std::string& out, int n) {
  char digits[4];
  PutDecimal4(digits, n);
  out.append(digits, 4);
}

namespace {

constexpr int kFieldLineWidth = 115;

}  // namespace

int FormatNumber(char* line, int p, std::int16_t v, int w, int radix) {
  if (p < 1 || p + w - 1 > kFieldLineWidth) return 1;
  if (radix != 10 && radix != 16) return 2;
  bool negative = v < 0;
  int rest = std::abs(static_cast<int>(v));
  // Digits least significant first; the value 0 produces none.
  char chars[8];
  int n = 0;
  while (rest != 0) {
    chars[n++] = HexDigit(static_cast<unsigned>(rest % radix));
    rest /= radix;
  }
  if (negative) chars[n++] = '-';
  int width = std::max(n, w);
  if (p + width - 1 > kFieldLineWidth) return 1;
  // Left fill with "0" up to the width, in front of a "-" as well.
  char* out = line + p;
  for (int i = 0; i < width - n; ++i) *out++ = '0';
  for (int i = n - 1; i >= 0; --i) *out++ = chars[i];
  return 0;
}

std::string BindLongName(const char* name60) {
  std::size_t n = 60;
  while (n > 0 && (name60[n - 1] == ' ' || name60[n - 1] == '\0')) --n;
  return std::string(name60, n);
}

}  // namespace zarn
