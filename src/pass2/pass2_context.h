// The pass-1 context with the state of pass 2's statement loop.
#pragma once

#include "pass1/pass1_context.h"
#include "pass2/pass_two.h"

namespace zarn {

struct Pass2Context : Pass1Context {
  using Pass1Context::Pass1Context;
  Pass2State pass2;
};

}  // namespace zarn
