/*
 * Passes the arguments after argv[0] to RunAssembler, whose status becomes the exit code.
 */
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/posix_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zarn::PosixHost host;
  return zarn::RunAssembler(args, host);
}
