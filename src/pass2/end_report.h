// End of a pass-2 module: object trailer, undefined symbols, summaries, release.
#pragma once

namespace zarn {

struct Pass2Context;

void EndModulePass2(Pass2Context& as);

}  // namespace zarn
