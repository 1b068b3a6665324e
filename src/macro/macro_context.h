// The listing context with the mnemonic table and the macro processor. The context
// answers the evaluator's grave-accent references from the macro variables.
#pragma once

#include "listing/listing_context.h"
#include "macro/macro_parts.h"

namespace zarn {

struct MacroContext : ListingContext {
  explicit MacroContext(Host& h) : ListingContext(h) {
    eval.references = &answers;
    mnemonicNames = &answers;
  }

  MnemonicTable mnemonics;
  MacroState macros;
  MacroAnswers answers{*this};
};

}  // namespace zarn
