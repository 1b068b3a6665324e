// libFuzzer target: one input as the main source of a whole run.
#include "inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarn::fuzz::RunAssembleInput(data, size);
  return 0;
}
