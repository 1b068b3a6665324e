// The cross-reference table printed at the end of a module with option X.
#pragma once

namespace zarn {

struct Assembly;

/// Sorts and prints every user symbol, then releases them all.
void PrintCrossReference(Assembly& as);

}  // namespace zarn
