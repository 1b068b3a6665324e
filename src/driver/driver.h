// The program driver: the dialogue or option mode, open the source, StartAssembly,
// the passes, the scratch files and make dependencies. Returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "driver/options.h"
#include "host/host.h"
#include "macro/macro_state.h"
#include "source/observer.h"

namespace zarn {

/// Exit statuses: 0 assembled without errors (warnings allowed); 1 some error
/// diagnostic was listed; 2 the run could not do its job (a usage error, a refused
/// name, source not opened, an output not created or written, a malformed
/// SOURCE_DATE_EPOCH, the fatal halt).
inline constexpr int kExitOk = 0;
inline constexpr int kExitErrors = 1;
inline constexpr int kExitFailure = 2;
inline constexpr int kExitUsage = kExitFailure;

/// `args` are the program's arguments without the program name.
int RunAssembler(const std::vector<std::string>& args, Host& host);
/// The same with other limits on macro calls than the usual ones.
int RunAssembler(const std::vector<std::string>& args, Host& host, const ExpansionLimits& limits);

/// Option mode on settings already parsed (the source's name is set): what
/// `zarnasm -...` runs with no watcher, and what the library interface (api/) runs
/// with `observer` set, so that the command line and an editor cannot disagree.
int RunOptionMode(const OptionSettings& settings, Host& host, const ExpansionLimits& limits,
                  AssemblyObserver* observer);

}  // namespace zarn
