// The fuzz targets' in-process runs: each turns one input into the files of a memory
// host and runs the whole assembler on it. The libFuzzer targets and the regression
// replay in the test suite call the same functions, so a crash input replays the same
// way on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarn::fuzz {

/// The line that separates the parts of a project input.
inline constexpr std::string_view kPartSeparator = "%%%%";

/// The input is the main source; listing, object and cross reference are on.
int RunAssembleInput(const std::uint8_t* data, std::size_t size);

/// The first byte chooses the options; the rest, split at separator lines, is the
/// main source, two COPY files, the macro library's directory file and its members
/// (each member part starts with a line holding the member's name).
int RunProjectInput(const std::uint8_t* data, std::size_t size);

/// The first byte chooses the linker's options; the rest, split at separator lines,
/// is up to eight object files (the last one also serves as a library with -l).
int RunLinkInput(const std::uint8_t* data, std::size_t size);

/// The first byte sets the size of the pieces in which the rest reaches the language
/// server's framing, as a client's messages (Content-Length headers and JSON-RPC
/// bodies); the server is initialized on a small workspace with one document open.
int RunLspInput(const std::uint8_t* data, std::size_t size);

/// The first byte chooses the disassembler's options (the image format, entry
/// points, --addresses, --base); the rest, split at separator lines, is the image,
/// an info file and a symbol file. A run whose output would not reassemble to the
/// image (status 3) aborts: the round trip must hold for every input.
int RunDisassembleInput(const std::uint8_t* data, std::size_t size);

}  // namespace zarn::fuzz
