/*
 * Starts the built program with fork and exec on redirected standard streams, and prepares a file
 * on which writes fail with ENOSPC. The child turns a failed setup or exec into exit status 127,
 * while the parent gets the process id at once and leaves the waiting to its caller. Each
 * full-device candidate is accepted only after a trial write.
 */
#include "support/binary_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace zarn::test {

pid_t StartAssembler(const std::filesystem::path& dir, const std::string& arg, int outFd,
                     const char* epoch) {
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (epoch != nullptr) setenv("SOURCE_DATE_EPOCH", epoch, 1);
    // The exec comes after chdir, so a relative ZARN_BINARY would be looked up in `dir`.
    std::string program = ZARN_BINARY;
    std::string copy = arg;
    char* argv[] = {program.data(), copy.data(), nullptr};
    execv(program.c_str(), argv);
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit would
    // run and flush a second time.
    _exit(127);
  }
  return pid;
}

namespace {

/// True when a write to `path` fails with ENOSPC.
bool WritesFailAsOnAFullDisk(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  errno = 0;
  const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
  close(fd);
  return full;
}

}  // namespace

std::string MakeFullDevice(const std::filesystem::path& at) {
  // The full device is character device 1, 7 on Linux.
  if (mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    if (WritesFailAsOnAFullDisk(at)) return {};
    // The name must be free again, because create_symlink fails on an existing path.
    unlink(at.c_str());  // a file system that refuses devices: try /dev/full
  }
  std::error_code error;
  std::filesystem::create_symlink("/dev/full", at, error);
  if (error) return "cannot make " + at.string() + ": " + error.message();
  if (WritesFailAsOnAFullDisk(at)) return {};
  std::filesystem::remove(at, error);
  return "no device here fails every write (/dev/full does not)";
}

}  // namespace zarn::test
