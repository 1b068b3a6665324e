// Pass 1's handler of each directive, for the directive table. Each starts with the
// scanner past the blank after the mnemonic: the handlers of quoted text read from
// CurrentChar, the others scan the first operand token themselves. TITL, LIST, UNL
// and PAGE do nothing in pass 1.
#pragma once

#include "tables/mnemonics.h"

namespace zarn {

struct Pass1Context;

void OriginPass1(Pass1Context& as, DirectiveCode code);      // AORG RORG DORG
void ReservePass1(Pass1Context& as, DirectiveCode code);     // BSS BES
void EvenPass1(Pass1Context& as, DirectiveCode code);        // EVEN
void SectionPass1(Pass1Context& as, DirectiveCode code);     // PSEG DSEG CSEG
void SectionEndPass1(Pass1Context& as, DirectiveCode code);  // PEND DEND CEND
void OptionPass1(Pass1Context& as, DirectiveCode code);      // OPTION
void IdtPass1(Pass1Context& as, DirectiveCode code);         // IDT
void DataPass1(Pass1Context& as, DirectiveCode code);        // BYTE DATA
void TextPass1(Pass1Context& as, DirectiveCode code);        // TEXT
void EquPass1(Pass1Context& as, DirectiveCode code);         // EQU
void DefPass1(Pass1Context& as, DirectiveCode code);         // DEF
void RefPass1(Pass1Context& as, DirectiveCode code);         // REF SREF
void LoadPass1(Pass1Context& as, DirectiveCode code);        // LOAD
void EndPass1(Pass1Context& as, DirectiveCode code);         // END
void CopyPass1(Pass1Context& as, DirectiveCode code);        // COPY
void MlibPass1(Pass1Context& as, DirectiveCode code);        // MLIB

}  // namespace zarn
