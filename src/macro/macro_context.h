// The listing context with the mnemonic table and the macro processor. The context
// answers the evaluator's grave-accent references from the macro variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listing/listing_context.h"
#include "macro/macro_state.h"
#include "tables/mnemonics.h"

namespace zarn {

struct MacroContext : ListingContext {
  explicit MacroContext(Host& h) : ListingContext(h) {
    eval.references = &graveReferences;
    mnemonicNames = &mnemonicNameList;
  }

  MnemonicTable mnemonics;
  MacroState macros;

 private:
  struct GraveReferences final : ReferenceValues {
    explicit GraveReferences(MacroContext& c) : context(c) {}
    std::int32_t GraveReference() override;
    MacroContext& context;
  };
  GraveReferences graveReferences{*this};
  // The mnemonics, directives and macros a hint may suggest.
  struct MnemonicNameList final : MnemonicNames {
    explicit MnemonicNameList(const MacroContext& c) : context(c) {}
    void appendNames(std::vector<std::string>& names) const override;
    const MacroContext& context;
  };
  MnemonicNameList mnemonicNameList{*this};
};

/// The row for the scanner's current token, or NoSuchMnemonic when the token is not
/// a name or no row has its 6 characters. Does not advance the scanner.
inline MnemonicEntry* LookupMnemonic(MacroContext& as) {
  if (as.scan.TokenKind != Token::kName) return as.mnemonics.NoSuchMnemonic();
  MnemonicEntry* row = FindMnemonicRow(as.mnemonics, as.scan.TokenName);
  return row != nullptr ? row : as.mnemonics.NoSuchMnemonic();
}

}  // namespace zarn
