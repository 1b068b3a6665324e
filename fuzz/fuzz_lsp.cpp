// libFuzzer target: bytes on the language server's standard input.
#include "inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarn::fuzz::RunLspInput(data, size);
  return 0;
}
