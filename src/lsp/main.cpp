/*
 * Passes the command-line arguments, a POSIX host and a stdio stream to RunLanguageServer and
 * returns its status.
 */
#include <string>
#include <vector>

#include "host/posix_host.h"
#include "host/stdio_stream.h"
#include "lsp/serve.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zarn::PosixHost host;
  zarn::StdioStream stream;
  return zarn::lsp::RunLanguageServer(args, host, stream);
}
