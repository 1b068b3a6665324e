// What the head of a statement makes of it, for both passes' statement loops: the
// words that open and close a macro definition, a line inside a definition, a macro
// call, an instruction, a directive, a label alone, or a mnemonic nothing knows
// (perhaps a macro of a library). Each pass acts on the kind in its own way.
#pragma once

#include <cstdint>

#include "macro/macro.h"
#include "macro/macro_parts.h"
#include "macro/macro_state.h"
#include "source/scanner.h"
#include "tables/mnemonics.h"

namespace zarn {

enum class HeadKind : std::uint8_t {
  kDefinitionStart,    // $MACRO with a label: a definition of that name begins
  kUnnamedDefinition,  // $MACRO without a label: the definition is skipped whole
  kDefinitionLine,     // a line inside a definition (stored or skipped)
  kDefinitionEnd,      // $END inside a definition
  kMacroCall,          // the mnemonic names a macro of the module
  kInstruction,
  kDirective,
  kLabelOnly,  // nothing in the mnemonic field
  kUnknown,    // neither a macro nor a row of the mnemonic table
};

struct StatementHead {
  HeadKind kind = HeadKind::kUnknown;
  MacroEntry* macro = nullptr;         // kMacroCall
  const MnemonicEntry* row = nullptr;  // kInstruction, kDirective
};

/// The head of a statement outside a definition (a source line or a line a macro
/// call generates), after ParseStatementHead. Does not move the scanner.
inline StatementHead ClassifyOpenHead(MacroState& macros, MnemonicTable& mnemonics,
                                      const Scanner& scan) {
  if (scan.tokenKind == Token::kBlank) return {HeadKind::kLabelOnly};
  if (scan.tokenKind != Token::kName) return {HeadKind::kUnknown};
  if (MacroEntry* macro = FindMacro(macros, scan.tokenName)) {
    return {HeadKind::kMacroCall, macro};
  }
  const MnemonicEntry* row = FindMnemonicRow(mnemonics, scan.tokenName);
  if (row == nullptr) return {HeadKind::kUnknown};
  return {row->isDirective ? HeadKind::kDirective : HeadKind::kInstruction, nullptr, row};
}

/// The head of a source line, after ParseStatementHead: inside a definition (being
/// stored or skipped) only $END counts; outside one, $MACRO opens a definition and
/// everything else is an open statement. Generated lines never open a definition.
inline StatementHead ClassifySourceHead(MacroState& macros, MnemonicTable& mnemonics,
                                        const Scanner& scan) {
  if (macros.definitionMode || macros.skipDefinition) {
    return {MnemonicIs(scan, kEndWord) ? HeadKind::kDefinitionEnd : HeadKind::kDefinitionLine};
  }
  if (MnemonicIs(scan, kMacroWord)) {
    return {scan.hasLabel ? HeadKind::kDefinitionStart : HeadKind::kUnnamedDefinition};
  }
  return ClassifyOpenHead(macros, mnemonics, scan);
}

/// kDefinitionStart: the definition named by the label begins with this line.
void BeginSourceDefinition(const MacroParts& as);

/// kUnnamedDefinition: the lines up to the next $END are skipped.
inline void SkipSourceDefinition(MacroState& macros) {
  macros.definitionMode = true;
  macros.skipDefinition = true;
}

/// kDefinitionLine or kDefinitionEnd: the line is stored unless the definition is
/// skipped, and $END closes the definition.
void TakeDefinitionLine(const MacroParts& as, HeadKind kind);

}  // namespace zarn
