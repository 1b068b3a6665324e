// The assembly context of one run: the contexts of every layer below, the file names
// settled by the dialogue and the output failure flag. A whole run happens in-process
// on one of these.
#pragma once

#include <string>

#include "pass2/pass2_context.h"

namespace zarn {

struct FileNames {
  std::string source;   // e.g. PROG.ASM
  std::string listing;  // e.g. PROG.LST; empty: no listing is written
  std::string object;   // e.g. PROG.MPO; empty: no object is written
  // The dialogue refused a name and the console input ended before the file it was
  // meant for was named: nothing is to be assembled.
  bool refused = false;
  // Names from the dialogue take NUL as the null device; typed paths do not.
  NulName nul = NulName::kNullDevice;
};

struct Assembly : Pass2Context {
  using Pass2Context::Pass2Context;

  FileNames names;
  bool outputFailed = false;  // an output file could not be created or written
};

/// A problem of the run itself (a file that cannot be opened, created or written):
/// on the console in the console form (without the reason), "zarnasm: error: TEXT:
/// REASON" in the gnu form, a record without a place in the json and sarif forms.
void ReportRunError(Assembly& as, const std::string& text, const std::string& reason = {});

/// Creates the object file, (the in-memory) $TEMP.DAT and the listing file, clears
/// the tables, builds the mnemonic rows, NoSuchMnemonic and the register symbols.
/// False when an output file could not be created (a console line says which).
bool StartAssembly(Assembly& as);

}  // namespace zarn
