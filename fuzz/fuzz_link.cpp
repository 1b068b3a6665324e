// libFuzzer target: a set of object files linked in-process.
#include "inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarn::fuzz::RunLinkInput(data, size);
  return 0;
}
