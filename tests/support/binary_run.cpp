/*
 * Forks a child that redirects its standard streams, enters the folder and becomes the assembler,
 * while the caller gets the process id at once, or -1 if the fork failed.
 */
#include "support/binary_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace zarn::test {

pid_t StartAssembler(const std::filesystem::path& dir, const std::string& arg, int outFd,
                     const char* epoch) {
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (epoch != nullptr) setenv("SOURCE_DATE_EPOCH", epoch, 1);
    std::string program = ZARN_BINARY;
    std::string copy = arg;
    char* argv[] = {program.data(), copy.data(), nullptr};
    execv(program.c_str(), argv);
    // Reached only when execv fails; _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  return pid;
}

}  // namespace zarn::test
