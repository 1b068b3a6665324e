// The program driver: dialogue, open the source, StartAssembly, the passes, the
// scratch files. Returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace zarn {

/// Exit statuses: 0 assembled without errors (warnings allowed); 1 some error
/// diagnostic was listed; 2 the run could not do its job (source not opened, an
/// output not created or written, the fatal halt).
inline constexpr int kExitOk = 0;
inline constexpr int kExitErrors = 1;
inline constexpr int kExitFailure = 2;

/// `args` are the program's arguments without the program name.
int RunAssembler(const std::vector<std::string>& args, Host& host);

}  // namespace zarn
