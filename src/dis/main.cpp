// zarndis: the disassembler's entry point.
#include <string>
#include <vector>

#include "dis/program.h"
#include "host/posix_host.h"

int main(int argc, char** argv) {
  zarn::PosixHost host;
  return zarn::RunDisassembler(std::vector<std::string>(argv + 1, argv + argc), host);
}
