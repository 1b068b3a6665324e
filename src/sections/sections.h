// The section directives of both passes: selecting a section and the origin handlers.
#pragma once

#include "services/names.h"
#include "source/location.h"
#include "tables/mnemonics.h"

namespace zarn {

struct SectionContext;

/// Makes the section of that kind (and name, for commons) current, creating it
/// when absent. In pass 2 every selection writes out a held byte and sets
/// LoadAddressDue.
void SelectSection(SectionContext& as, const Name6& name, SectionKind kind);

/// PSEG or DSEG selects the blank-named program or data section; CSEG hands over to
/// `readCommon`, which reads the common's name as its pass does.
template <class Context, class ReadCommon>
void SegmentDirective(Context& as, DirectiveCode code, ReadCommon readCommon) {
  if (code == DirectiveCode::kCSEG) {
    readCommon(as);
    return;
  }
  SelectSection(as, kBlankName6,
                code == DirectiveCode::kDSEG ? SectionKind::kData : SectionKind::kProgram);
}

/// The origin handlers; the scanner stands on the first operand token.
void AorgDirective(SectionContext& as);
void RorgDirective(SectionContext& as);
void DorgDirective(SectionContext& as);

/// AORG, RORG or DORG by `code`, scanner on the blank before the operand field.
void OriginDirective(SectionContext& as, DirectiveCode code);

}  // namespace zarn
