// Encoded macro-variable references as a stored macro body holds them, for tests
// that feed expanded lines to the reference and condition readers.
#pragma once

#include <string>

namespace zarn::test {

/// Qualifier codes after the point of an encoded reference.
enum Qual : int { kNone = 0, kS = 1, kV = 2, kL = 3, kA = 4, kSS = 5, kSV = 6, kSA = 7, kSL = 8 };

/// The encoded bytes of a reference to variable `index` (VariableIndex, from 0).
inline std::string Ref(int index, int qual = kNone, bool colon = false) {
  std::string s(1, colon ? '~' : '`');
  s += static_cast<char>(0x80 + index);
  if (qual != kNone) {
    s += '.';
    s += static_cast<char>(0x80 + qual);
  }
  return s;
}

/// The same reference with the colon form.
inline std::string Colon(int index, int qual = kNone) { return Ref(index, qual, true); }

}  // namespace zarn::test
