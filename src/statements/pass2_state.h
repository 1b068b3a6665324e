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
  bool ListingOn = true;
  bool ListThisLine = true;
  LineColumns LineKind = LineColumns::kBlank;  // what the statement's line shows
  ExprResult LineValue;
  // The values of the BYTE, DATA or TEXT statement in hand; kept from statement to
  // statement so that its room is allocated once.
  std::vector<ExprResult> DataValues;
  struct SavedNumbering {
    int LineNumber = 0;
    char LinePrefix = ' ';
  };
  SavedNumbering LinePrefixStack[kSourceSlots];  // one per source slot in use
  int PrefixDepth = 0;
  char NextLinePrefix = 'A';
};

/// Module start: the listing on unless option N, the main source's numbering
/// (prefix blank, COPY files lettered from A). Kept: the data value room.
inline void StartModule(Pass2State& p, const ModuleState& module) {
  p.ListingOn = !module.OptionFlags[kOptN];
  p.PrefixDepth = 0;
  p.LinePrefixStack[0].LinePrefix = ' ';
  p.NextLinePrefix = 'A';
}

}  // namespace zarn
