// The pass-1 context with the state of pass 2's statement loop; it hands pass 1 its
// directive handlers from the directive table.
#pragma once

#include "pass1/pass1_context.h"
#include "pass2/pass_two.h"

namespace zarn {

/// The pass-1 side of `code` in the directive table.
Pass1DirectiveRow Pass1HandlerOf(DirectiveCode code);

struct Pass2Context : Pass1Context {
  explicit Pass2Context(Host& h) : Pass1Context(h) { pass1Directive = &Pass1HandlerOf; }
  Pass2State pass2;
};

}  // namespace zarn
