// The section and origin directives: AORG, RORG, DORG, EVEN, PSEG, DSEG, CSEG and
// the PEND, DEND, CEND that end a section, in pass 1 and in pass 2.
#pragma once

#include "listing/listing_context.h"
#include "sections/section_context.h"
#include "statements/pass2_state.h"
#include "tables/mnemonics.h"

namespace zarn {

/// The origin handlers of both passes; the scanner stands on the first operand token.
void AorgDirective(SectionContext& as);
void RorgDirective(SectionContext& as);
void DorgDirective(SectionContext& as);

/// AORG, RORG or DORG by `code`, scanner on the blank before the operand field.
void OriginDirective(SectionContext& as, DirectiveCode code);

/// EVEN: the counter moves to the next even location.
void EvenPass1(SectionContext& as);
/// EVEN in pass 2 also keeps the object in step with the counter.
void EvenPass2(SectionContext& as);

/// PSEG or DSEG selects the blank-named program or data section, CSEG the common
/// named by its quoted operand ($BLANK without one). The same in both passes.
void SegmentDirective(SectionContext& as, DirectiveCode code);

/// PEND, DEND, CEND: the label takes the location in the section being closed, then
/// the program section is current again. Pass 2 reports an end that does not match
/// the current section and lists the line before the program section is selected.
void SectionEndPass1(SectionContext& as);
void SectionEndPass2(Pass2Parts<ListingContext> p, DirectiveCode code);

}  // namespace zarn
