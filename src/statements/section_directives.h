// The section and origin directives: AORG, RORG, DORG, EVEN, PSEG, DSEG, CSEG and
// the PEND, DEND, CEND that end a section, in pass 1 and in pass 2.
#pragma once

#include "listing/listing.h"
#include "sections/object_writer.h"
#include "sections/sections.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/location.h"
#include "source/scanner.h"
#include "statements/labels.h"
#include "statements/pass2_state.h"
#include "tables/mnemonics.h"

namespace zarn {

/// What the section and origin directives touch: the scanner with its diagnostics,
/// the sections and location, the object writer, the run's evaluator and the pass.
/// Built from any run that holds these parts.
struct SectionDirectiveParts {
  template <class Run>
  SectionDirectiveParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : scan(run.scan),
        diag(run.diag),
        loc(run.loc),
        object(run.object),
        expression(run.expression),
        pass(run.pass) {}

  Scanner& scan;
  Diagnostics& diag;
  LocationState& loc;
  ObjectWriter& object;
  const ExpressionParts& expression;
  const int& pass;  // 1 or 2 while a pass runs
};

/// A section's end also settles the label in the section being closed.
struct SectionEndParts : SectionDirectiveParts {
  template <class Run>
  SectionEndParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : SectionDirectiveParts(run), label(run) {}

  LabelParts label;
};

/// Pass 2 lists a section's end itself, before the program section is selected.
struct SectionEndCheckParts : SectionEndParts {
  template <class Run>
  SectionEndCheckParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : SectionEndParts(run), listed(run), pass2(run.pass2) {}

  ListingParts listed;
  Pass2State& pass2;
};

/// The origin handlers of both passes; the scanner stands on the first operand token.
void AorgDirective(const SectionDirectiveParts& as);
void RorgDirective(const SectionDirectiveParts& as);
void DorgDirective(const SectionDirectiveParts& as);

/// AORG, RORG or DORG by `code`, scanner on the blank before the operand field.
void OriginDirective(const SectionDirectiveParts& as, DirectiveCode code);

/// EVEN: the counter moves to the next even location.
void EvenPass1(const SectionDirectiveParts& as);
/// EVEN in pass 2 also keeps the object in step with the counter.
void EvenPass2(const SectionDirectiveParts& as);

/// PSEG or DSEG selects the blank-named program or data section, CSEG the common
/// named by its quoted operand ($BLANK without one). The same in both passes.
void SegmentDirective(const SectionDirectiveParts& as, DirectiveCode code);

/// PEND, DEND, CEND: the label takes the location in the section being closed, then
/// the program section is current again. Pass 2 reports an end that does not match
/// the current section and lists the line before the program section is selected.
void SectionEndPass1(const SectionEndParts& as);
void SectionEndPass2(const SectionEndCheckParts& as, DirectiveCode code);

}  // namespace zarn
