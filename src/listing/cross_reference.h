// The cross-reference table printed at the end of a module with option X.
#pragma once

namespace zarn {

struct Listing;
struct ModuleState;
struct SymbolTable;

/// Sorts and prints every user symbol of `symbols` on new pages of `ls`, then
/// releases them all.
void PrintCrossReference(Listing& ls, const ModuleState& module, SymbolTable& symbols);

}  // namespace zarn
