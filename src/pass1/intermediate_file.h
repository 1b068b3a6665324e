// $TEMP.DAT: one module's pass-1 results as text records, written by pass 1 when
// the source holds more than one module and read back by pass 2. Held in memory
// during the run; the driver leaves the same bytes in $TEMP.DAT at the end.
#pragma once

#include <cstddef>
#include <string>

namespace zarn {

struct Pass1Run;

struct IntermediateFile {
  std::string data;  // the file's bytes, LF line ends
  std::size_t readPos = 0;
};

void WriteModuleRecords(const Pass1Run& as);
void ReadIntermediateFile(const Pass1Run& as);

}  // namespace zarn
