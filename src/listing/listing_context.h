// The section context with the listing being written.
#pragma once

#include "listing/listing.h"
#include "sections/section_context.h"

namespace zarn {

struct ListingContext : SectionContext {
  using SectionContext::SectionContext;
  Listing listing;
};

}  // namespace zarn
