// End of a pass-2 module: object trailer, undefined symbols, summaries, release.
#pragma once

#include "pass2/pass2_run.h"

namespace zarn {

void EndModulePass2(const Pass2Run& as);

}  // namespace zarn
