// Definitions as the statement loops meet them in the source.
#include "statements/statement_head.h"

namespace zarn {

void BeginSourceDefinition(const MacroParts& as) {
  StoreDefinitionLine(as, BeginDefinition(as, as.scan.LabelName));
  as.macros.DefinitionMode = true;
}

void TakeDefinitionLine(const MacroParts& as, HeadKind kind) {
  MacroState& macros = as.macros;
  if (!macros.SkipDefinition) {
    StoreDefinitionLine(as, macros.currentDefinition);
    if (kind == HeadKind::kDefinitionEnd) EndDefinition(macros);
  }
  if (kind == HeadKind::kDefinitionEnd) {
    macros.DefinitionMode = false;
    macros.SkipDefinition = false;
  }
}

}  // namespace zarn
