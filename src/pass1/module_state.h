// Module results carried from pass 1 to pass 2: options, IDT name, LOAD names.
#pragma once

#include <vector>

#include "source/names.h"

namespace zarn {

enum OptionFlag : int { kOptN = 0, kOptS = 1, kOptX = 2, kOptB = 3, kOptD = 4, kOptT = 5 };

struct ModuleState {
  bool OptionFlags[6] = {};
  Name8 ModuleName = MakeName8("NO$IDT");
  std::vector<Name6> LoadList;  // front = newest
  bool ModuleEnded = false;
  bool TempFileInUse = false;
};

}  // namespace zarn
