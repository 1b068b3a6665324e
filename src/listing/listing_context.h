// The section context with the listing being written.
#pragma once

#include "listing/listing.h"
#include "sections/section_context.h"

namespace zarn {

struct ListingContext : SectionContext {
  using SectionContext::SectionContext;
  Listing listing;
};

/// Takes `n` lines nobody reads on the pages (new pages as they fill), as `n` calls
/// of ListLine would when LinesOnlyCounted holds. Inline: most statements end on the
/// page they began on.
inline void CountListingLines(ListingContext& as, int n) {
  Listing& ls = as.listing;
  if (n >= 0 && n <= kPageLength - ls.PageLineCount) {
    ls.PageLineCount += n;
    return;
  }
  CountAcrossPages(as, n);
}

}  // namespace zarn
