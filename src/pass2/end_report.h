// End of a pass-2 module: object trailer, undefined symbols, summaries, release.
#pragma once

namespace zarn {

struct Assembly;

void EndModulePass2(Assembly& as);

}  // namespace zarn
