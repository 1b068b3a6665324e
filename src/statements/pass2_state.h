// The state of pass 2's statement loop that the statements themselves change: the
// listing switch, what the statement's line shows, the data values in hand and the
// numbering of COPY files.
#pragma once

#include <vector>

#include "listing/listing.h"
#include "source/expression.h"
#include "source/module_state.h"
#include "source/source_stack.h"

namespace zarn {

struct Pass2State {
  bool listingOn = true;
  bool listThisLine = true;
  LineColumns lineKind = LineColumns::kBlank;  // what the statement's line shows
  ExprResult lineValue;
  // The values of the BYTE, DATA or TEXT statement in hand; kept from statement to
  // statement so that its room is allocated once.
  std::vector<ExprResult> dataValues;
  struct SavedNumbering {
    int lineNumber = 0;
    char linePrefix = ' ';
  };
  SavedNumbering linePrefixStack[kSourceSlots];  // one per source slot in use
  int prefixDepth = 0;
  char nextLinePrefix = 'A';
};

/// Module start: the listing on unless option N, the main source's numbering
/// (prefix blank, COPY files lettered from A). Kept: the data value room.
inline void StartModule(Pass2State& p, const ModuleState& module) {
  p.listingOn = !module.optionFlags[kOptN];
  p.prefixDepth = 0;
  p.linePrefixStack[0].linePrefix = ' ';
  p.nextLinePrefix = 'A';
}

}  // namespace zarn
