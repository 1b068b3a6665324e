// libFuzzer target: one input as a project of a source, COPY files and a macro library.
#include "inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarn::fuzz::RunProjectInput(data, size);
  return 0;
}
