// The diagnostic message table: 63 texts of exactly 32 characters, indexed by code.
#pragma once

#include <string_view>

#include "source/diagnostics.h"

namespace zarn {

inline constexpr int kMessageCount = 63;
inline constexpr int kMessageWidth = 32;

/// The 32-character text of `code`, trailing blanks included.
std::string_view MessageText(DiagnosticCode code);

/// Codes below 10 are warnings.
inline bool IsWarning(DiagnosticCode code) { return code < 10; }

}  // namespace zarn
