// Starting the built executable in a folder, for tests on real files.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zarn::test {

/// Starts the assembler in `dir` with the one argument `arg`, standard input empty
/// and standard output on `outFd`; SOURCE_DATE_EPOCH is set when `epoch` is given.
/// Returns the process id.
pid_t StartAssembler(const std::filesystem::path& dir, const std::string& arg, int outFd,
                     const char* epoch = nullptr);

}  // namespace zarn::test
