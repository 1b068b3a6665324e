// zarnlink: the linker's entry point.
#include <string>
#include <vector>

#include "host/posix_host.h"
#include "link/linker.h"

int main(int argc, char** argv) {
  zarn::PosixHost host;
  return zarn::RunLinker(std::vector<std::string>(argv + 1, argv + argc), host);
}
