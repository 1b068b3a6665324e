// The macro context with the scratch file that carries each module's results from
// pass 1 to pass 2, and the sizes pass 1 reserved for the size check of debug builds.
#pragma once

#include "macro/macro_context.h"
#include "pass1/intermediate_file.h"
#include "pass1/size_check.h"
#include "tables/mnemonics.h"

namespace zarn {

struct Pass1Context;

/// A directive's handler in pass 1.
using Pass1Directive = void (*)(Pass1Context& as, DirectiveCode code);

/// What the directive table tells pass 1 about a directive.
struct Pass1DirectiveRow {
  Pass1Directive handler;  // nullptr: nothing to do in pass 1
  bool occupiesBytes;      // the statement takes room at the location (BSS, BYTE ...)
};

struct Pass1Context : MacroContext {
  using MacroContext::MacroContext;
  IntermediateFile temp;
  SizeCheck sizeCheck;  // used by debug builds only
  // A directive's row for pass 1, from the directive table, which holds both
  // passes' handlers and so lives in the pass-2 layer.
  Pass1DirectiveRow (*pass1Directive)(DirectiveCode code) = nullptr;
};

}  // namespace zarn
