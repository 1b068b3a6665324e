// The fatal halt: the abort report and the exception that ends the run with status 2.
#pragma once

#include <stdexcept>
#include <string_view>

#include "host/host.h"
#include "services/reporting.h"

namespace zarn {

/// Thrown by FatalHalt after its report; RunAssembler catches it (exit status 2).
struct FatalHaltError : std::runtime_error {
  FatalHaltError() : std::runtime_error("fatal halt") {}
};

/// Writes the abort report to the console and throws FatalHaltError.
[[noreturn]] void FatalHalt(Host& host);
/// The halt in the given form: in the console form `reason` (when not empty) on its
/// own line, then the abort report; in the gnu form the single line
/// "zarnasm: fatal error: REASON" on standard error (the report's text without a reason).
[[noreturn]] void FatalHalt(Host& host, const Reporting& reporting, std::string_view reason);

/// The abort report alone: a line end, "? Error: ERROR DETECTED PROGRAM HALTED" and
/// the "  Error Code" line (also used when the heap is exhausted).
void WriteFatalReport(Host& host);

}  // namespace zarn
