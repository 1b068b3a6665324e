// Pass 2's listing of a directive that lists its own line before it moves the
// location or opens a file.
#pragma once

#include "listing/listing.h"
#include "source/diagnostics.h"
#include "statements/pass2_state.h"

namespace zarn {

/// The statement's line goes into the listing: the listing is on, or the statement
/// has a diagnostic.
inline bool ListingCondition(const Diagnostics& diag, const Pass2State& p) {
  return diag.diagnosticCount > 0 || p.listingOn;
}

/// Lists the statement's line with `kind` and `value`, then its diagnostics, when
/// the line goes into the listing; the statement loop lists it no more.
void ListOwnLine(const ListingParts& as, Pass2State& p, LineColumns kind, const ExprResult& value);

}  // namespace zarn
