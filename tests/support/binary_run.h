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

/// Makes `at` a file whose every write fails as on a full disk: a device node of the
/// full device made for the caller alone where the system allows it (the superuser),
/// else a link to /dev/full. A test that writes to /dev/full itself depends on every
/// other process of the machine: anyone allowed to may replace that node for a while
/// (a run that renames an output over it, for one), and every such test then fails
/// at once. Each write is tried once here. Returns why no such file could be made,
/// empty when it was.
std::string MakeFullDevice(const std::filesystem::path& at);

}  // namespace zarn::test
