// What pass 2's statement loop works on: every part of the run pass 1 touches, the
// listing and pass 2's own statement state.
#pragma once

#include "listing/listing.h"
#include "pass1/pass1_run.h"
#include "statements/pass2_state.h"

namespace zarn {

/// References to the parts of a run pass 2 touches: pass 1's (its scratch file
/// reader takes them), the listing and pass 2's statement state. Built once per pass
/// from the run.
struct Pass2Run : Pass1Run {
  template <class Run>
  Pass2Run(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : Pass1Run(run), listing(run.listing), pass2(run.pass2), listed(*this) {}

  Listing& listing;
  Pass2State& pass2;
  // Built once per pass: handed to every listed line.
  const ListingParts listed;
};

}  // namespace zarn
