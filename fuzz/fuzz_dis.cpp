// libFuzzer target: an image, an info file and a symbol file disassembled in-process,
// the round trip included.
#include "inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarn::fuzz::RunDisassembleInput(data, size);
  return 0;
}
