// Pass 2: re-reads each module, checks labels, generates code and data, lists.
#pragma once

#include "statements/pass2_state.h"

namespace zarn {

struct Pass2Context;

/// Pass 2 over the source read again from its start; false (nothing done) when the
/// source cannot be opened again.
bool RunPass2(Pass2Context& as);
void StartModulePass2(Pass2Context& as);

/// Statement after ParseStatementHead, outside a definition: macro call (label
/// checked first), a directive or an instruction, the libraries, else an INVALID
/// OPCODE.
void AssembleOpenStatementPass2(Pass2Context& as);

/// Lists a statement once it is assembled: its line when listable (or faulty), the
/// library notices, the diagnostics.
void ListStatementPass2(Pass2Context& as);

}  // namespace zarn
