// The macro context with the scratch file that carries each module's results from
// pass 1 to pass 2, and the sizes pass 1 reserved for the size check of debug builds.
#pragma once

#include "macro/macro_context.h"
#include "pass1/intermediate_file.h"
#include "statements/size_check.h"
#include "tables/mnemonics.h"

namespace zarn {

struct Pass1Context : MacroContext {
  using MacroContext::MacroContext;
  IntermediateFile temp;
  SizeCheck sizeCheck;  // used by debug builds only
};

}  // namespace zarn
