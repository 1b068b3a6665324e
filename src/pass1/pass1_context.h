// The macro context with the scratch file that carries each module's results from
// pass 1 to pass 2.
#pragma once

#include "macro/macro_context.h"
#include "pass1/intermediate_file.h"

namespace zarn {

struct Pass1Context : MacroContext {
  using MacroContext::MacroContext;
  IntermediateFile temp;
};

}  // namespace zarn
