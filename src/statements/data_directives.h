// The directives that take room at the location: BSS and BES reserve a block, BYTE,
// DATA and TEXT place values, in pass 1 and in pass 2.
#pragma once

#include "listing/listing_context.h"
#include "source/source_context.h"
#include "statements/pass2_state.h"
#include "tables/mnemonics.h"

namespace zarn {

inline constexpr int kTextLimit = 53;  // characters one TEXT statement can hold

/// BSS reserves its block before the label, BES after it; an unusable size
/// reserves nothing (pass 2 reports it).
void ReservePass1(SourceContext& as, DirectiveCode code);
void ReservePass2(Pass2Parts<ListingContext> p, DirectiveCode code);

/// BYTE and DATA in pass 1: each comma-separated item takes one byte or one word;
/// an empty field is one item. TEXT: the characters of its string.
void DataPass1(SourceContext& as, DirectiveCode code);
void TextPass1(SourceContext& as);

/// BYTE, DATA and TEXT in pass 2: the values to the object, then to the listing.
void DataPass2(Pass2Parts<ListingContext> p, DirectiveCode code);

}  // namespace zarn
