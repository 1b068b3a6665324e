// zarndis: an image (Intel HEX, S-records, binary or an absolute module) back to
// source that reassembles to the same bytes.
#pragma once

#include <string>
#include <vector>

#include "dis/verify.h"
#include "host/host.h"

namespace zarn::dis {

/// Exit statuses: 0 written; 2 bad usage, an input that cannot be read or is
/// malformed, an output that cannot be written; 3 the output would not reassemble to
/// the input (a fault of the tool; nothing is written).
inline constexpr int kWritten = 0;
inline constexpr int kFailure = 2;
inline constexpr int kNotReproduced = 3;

}  // namespace zarn::dis

namespace zarn {

/// Runs the disassembler with `args` (without the program name); returns the exit
/// status.
int RunDisassembler(const std::vector<std::string>& args, Host& host);

/// The same with another reassembler for the round trip (tests).
int RunDisassembler(const std::vector<std::string>& args, Host& host,
                    const dis::Reassembler& reassemble);

}  // namespace zarn
