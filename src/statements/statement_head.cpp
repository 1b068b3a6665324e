// Definitions as the statement loops meet them in the source.
#include "statements/statement_head.h"

namespace zarn {

void BeginSourceDefinition(const MacroParts& as) {
  StoreDefinitionLine(as, BeginDefinition(as.macros, as.scan.labelName));
  as.macros.definitionMode = true;
}

void TakeDefinitionLine(const MacroParts& as, HeadKind kind) {
  MacroState& macros = as.macros;
  if (!macros.skipDefinition) {
    StoreDefinitionLine(as, macros.currentDefinition);
    if (kind == HeadKind::kDefinitionEnd) EndDefinition(macros);
  }
  if (kind == HeadKind::kDefinitionEnd) {
    macros.definitionMode = false;
    macros.skipDefinition = false;
  }
}

}  // namespace zarn
