// The macro processor as seen by the passes.
#pragma once

#include <cstdint>

#include "macro/macro_state.h"

namespace zarn {

struct Assembly;

/// Module start (both passes): empties the macro table; pass 1 truncates $NLIB.DAT;
/// the record counter restarts at 0.
void ResetMacroStore(Assembly& as);

MacroEntry* BeginDefinition(Assembly& as, const Name6& name);
void StoreDefinitionLine(Assembly& as, MacroEntry* entry);
void EndDefinition(Assembly& as);
MacroEntry* FindMacro(Assembly& as, const Name6& name);

/// Expands a call whose head was parsed (label already handled), in the current pass.
void ExpandMacro(Assembly& as, MacroEntry* entry);

/// The value of a grave-accent reference met by the evaluator ($IF / $ASG operands).
std::int32_t ReferencePrimary(Assembly& as);

/// The MLIB statement of both passes, scanner at CurrentChar = first operand character.
void MlibDirective(Assembly& as);

/// A library macro for `name` (TokenName of the statement), or nullptr.
MacroEntry* LoadLibraryMacro(Assembly& as, const Name6& name);

/// Module end: releases the library entries.
void ClearLibraryList(Assembly& as);

}  // namespace zarn
