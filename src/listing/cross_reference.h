// The cross-reference table printed at the end of a module with option X.
#pragma once

namespace zarn {

struct ListingContext;

/// Sorts and prints every user symbol, then releases them all.
void PrintCrossReference(ListingContext& as);

}  // namespace zarn
