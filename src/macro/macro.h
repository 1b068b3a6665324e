// The macro processor as seen by the passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "macro/macro_state.h"
#include "services/names.h"
#include "source/scanner.h"

namespace zarn {

/// The macro directives, in the order of their codes 1 to 7.
inline constexpr const char* kMacroDirectiveWords[7] = {"$MACRO", "$VAR",   "$ASG", "$IF",
                                                        "$ELSE",  "$ENDIF", "$END"};

/// The words that open and close a definition, as the statement loops meet them.
inline constexpr Name6 kMacroWord = {'$', 'M', 'A', 'C', 'R', 'O'};
inline constexpr Name6 kEndWord = {'$', 'E', 'N', 'D', ' ', ' '};

/// True when the statement's mnemonic is `word`: only a name in the mnemonic field
/// can be a macro, $MACRO or $END.
inline bool MnemonicIs(const Scanner& scan, const Name6& word) {
  return scan.tokenKind == Token::kName && SameName(scan.tokenName, word);
}

/// The attributes of a macro parameter, in the order of ParamAttribute.
inline constexpr const char* kParamAttributeWords[7] = {"$PCALL", "$POPL", "$PSYM", "$PIND",
                                                        "$PNDX",  "$PATO", "$PORT"};

static_assert(std::string_view(kParamAttributeWords[kPresent]) == "$PCALL");
static_assert(std::string_view(kParamAttributeWords[kList]) == "$POPL");
static_assert(std::string_view(kParamAttributeWords[kDirect]) == "$PSYM");
static_assert(std::string_view(kParamAttributeWords[kIndirect]) == "$PIND");
static_assert(std::string_view(kParamAttributeWords[kIndexed]) == "$PNDX");
static_assert(std::string_view(kParamAttributeWords[kAutoIncrement]) == "$PATO");
static_assert(std::string_view(kParamAttributeWords[kPort]) == "$PORT");

/// The attributes of a symbol, in the order $REL $REF $DEF $STR $MAC $UNDF.
inline constexpr const char* kSymbolAttributeWords[6] = {"$REL", "$REF", "$DEF",
                                                         "$STR", "$MAC", "$UNDF"};

struct MacroParts;

/// Empties the macro table and the variable names; pass 1 also truncates $NLIB.DAT;
/// the record counter restarts at 0.
void ResetMacroStore(MacroState& macros, int pass);

/// Module start: no macros, no libraries, no definition open; pass 1 also ends the
/// attribute modes of references. Kept: the variable tables by depth, the expansion
/// limits, and the library files found absent in this run.
void StartModule(MacroState& macros, int pass);

MacroEntry* BeginDefinition(MacroState& macros, const Name6& name);
void StoreDefinitionLine(const MacroParts& as, MacroEntry* entry);
void EndDefinition(MacroState& macros);
/// The macro of that name when the module has defined any; FindMacro asks for
/// every statement, and most modules define no macro, so the empty test is inline.
MacroEntry* FindDefinedMacro(MacroState& macros, const Name6& name);
inline MacroEntry* FindMacro(MacroState& macros, const Name6& name) {
  return macros.entries.empty() ? nullptr : FindDefinedMacro(macros, name);
}

/// The parts of an expansion that differ between the passes: each pass hands its own
/// steps to ExpandMacro, which calls them at these points of the expansion.
class ExpansionSteps {
 public:
  /// Before the parameters are bound.
  virtual void BeginCall() = 0;
  /// Before each body line is read.
  virtual void BeginLine() = 0;
  /// The body line is a macro directive, skipped by a false condition, or past the
  /// stored lines: it is never listed.
  virtual void NotListable() = 0;
  /// A generated line stands in lineBuffer, before the scanner is put on it.
  virtual void StartStatement() = 0;
  /// The head of the generated statement is parsed: assemble it as the pass does.
  virtual void AssembleStatement() = 0;
  /// After each body line, whatever it held.
  virtual void EndLine() = 0;
  /// After the last body line.
  virtual void EndCall() = 0;

 protected:
  ~ExpansionSteps() = default;
};

/// Expands a call whose head was parsed (label already handled) with the steps of
/// the current pass.
void ExpandMacro(const MacroParts& as, ExpansionSteps& steps, MacroEntry* entry);

/// The value of a grave-accent reference met by the evaluator ($IF / $ASG operands).
std::int32_t ReferencePrimary(const MacroParts& as);

/// The MLIB statement of both passes, scanner at currentChar = first operand character.
void MlibDirective(const MacroParts& as);

/// A library macro for `name` (tokenName of the statement), or nullptr.
MacroEntry* LoadLibraryMacro(const MacroParts& as, const Name6& name);

/// Module end: releases the library entries.
void ClearLibraryList(MacroState& macros);

}  // namespace zarn
