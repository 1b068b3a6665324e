// zarnlink: object modules to a ROM image, a map and a symbol file.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace zarn::link {

/// Exit statuses: 0 linked (warnings allowed); 1 link errors; 2 a file could not be
/// read or written, an input is not a valid object file, or bad usage.
inline constexpr int kLinked = 0;
inline constexpr int kLinkErrors = 1;
inline constexpr int kLinkFailure = 2;

}  // namespace zarn::link

namespace zarn {

/// Runs the linker with `args` (without the program name); returns the exit status.
int RunLinker(const std::vector<std::string>& args, Host& host);

}  // namespace zarn
