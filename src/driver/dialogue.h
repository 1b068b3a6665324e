// The start-up dialogue that settles the source, listing and object names.
#pragma once

#include <string>

#include "driver/assembly.h"
#include "host/host.h"
#include "services/text.h"

namespace zarn {

/// Takes the next name token from the front of `input` (updated in place),
/// upper-casing a..z; `delimiter` is ' ', ',', '.', ';' or 0 when the input ran out.
std::string NextNameToken(std::string& input, char& delimiter);

/// Prints the banner and an empty line, then settles the three names from
/// `commandLine` and console replies. End of console input counts as an empty reply,
/// except at the prompt for a file whose name was refused: then the result is marked
/// `refused` and holds no names.
FileNames RunDialogue(Host& host, const std::string& commandLine);

}  // namespace zarn
