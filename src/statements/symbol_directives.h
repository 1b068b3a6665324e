// The directives about symbols and the module's linkage: EQU, DEF, REF, SREF, LOAD
// and IDT, in pass 1 and in pass 2.
#pragma once

#include "source/source_context.h"
#include "statements/pass2_state.h"
#include "tables/mnemonics.h"

namespace zarn {

/// EQU: pass 1 gives the label the value (a name from the command line keeps its
/// own); pass 2 checks the value is still the same. Either way the label is used up.
void EquPass1(SourceContext& as);
void EquPass2(Pass2Parts<SourceContext> p);

/// DEF, REF and SREF: pass 1 enters each listed name as an entry point or an
/// external; pass 2 checks each name is what its directive says.
void DefPass1(SourceContext& as);
void RefPass1(SourceContext& as, DirectiveCode code);
void DefPass2(Pass2Parts<SourceContext> p);
void RefPass2(Pass2Parts<SourceContext> p);

/// LOAD: pass 1 notes the names for the loader; pass 2 checks the list's syntax.
void LoadPass1(SourceContext& as);
void LoadPass2(SourceContext& as);

/// IDT: the first one names the module (pass 1); pass 2 checks the syntax.
void IdtPass1(SourceContext& as);
void IdtPass2(Pass2Parts<SourceContext> p);

}  // namespace zarn
