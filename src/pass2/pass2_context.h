// The pass-1 context with the state of pass 2's statement loop.
#pragma once

#include "pass1/pass1_context.h"
#include "pass2/pass_two.h"

namespace zarn {

struct Pass2Context : Pass1Context {
  explicit Pass2Context(Host& h) : Pass1Context(h) {}
  Pass2State pass2;
};

}  // namespace zarn
