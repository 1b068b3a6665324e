// The diagnostic message table: 63 texts of exactly 32 characters, indexed by code.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarn {

/// Index into the message table, 0..62; codes below 10 are warnings.
using DiagnosticCode = std::uint8_t;

inline constexpr int kMessageCount = 63;
inline constexpr int kMessageWidth = 32;

/// The 32-character text of `code`, trailing blanks included.
std::string_view MessageText(DiagnosticCode code);

/// Codes below 10 are warnings.
inline bool IsWarning(DiagnosticCode code) { return code < 10; }

}  // namespace zarn
