// Module results carried from pass 1 to pass 2: options, IDT name, LOAD names.
#pragma once

#include <vector>

#include "services/names.h"

namespace zarn {

enum OptionFlag : int { kOptN = 0, kOptS = 1, kOptX = 2, kOptB = 3, kOptD = 4, kOptT = 5 };

struct ModuleState {
  bool optionFlags[6] = {};
  Name8 moduleName = MakeName8("NO$IDT");
  std::vector<Name6> loadList;  // front = newest
  bool moduleEnded = false;
  bool tempFileInUse = false;
  // The module's time stamp, read at its start in pass 2 for the listing headers and
  // the object module's last line.
  char runDate[8] = {'0', '0', '-', '0', '0', '-', '0', '0'};  // MM-DD-YY
  char runTime[8] = {'0', '0', ':', '0', '0', ':', '0', '0'};  // HH:MM:SS
};

/// Module start. Pass 1 clears the options, the name and the LOAD names, which pass 2
/// takes over as pass 1 (or the scratch file) left them; both passes clear
/// ModuleEnded. tempFileInUse and the time stamp belong to the run and the pass.
inline void StartModule(ModuleState& module, int pass) {
  if (pass == 1) {
    for (bool& flag : module.optionFlags) flag = false;
    module.moduleName = MakeName8("NO$IDT");
    module.loadList.clear();
  }
  module.moduleEnded = false;
}

}  // namespace zarn
