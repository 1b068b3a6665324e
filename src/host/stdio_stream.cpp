/*
 * Moves bytes straight between the caller's buffers and the standard descriptors, repeating a call
 * that a signal interrupted.
 */
#include "host/stdio_stream.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zarn {

StdioStream::StdioStream() { std::signal(SIGPIPE, SIG_IGN); }

std::size_t StdioStream::Read(char* data, std::size_t size) {
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

bool StdioStream::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zarn
