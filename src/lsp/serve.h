// The server's loop over a byte stream: frames in, the server's answers framed out,
// until `exit` (or the end of the input). Returns the program's exit status.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "host/stdio_stream.h"

namespace zarn::lsp {

/// Status 0 after `shutdown` then `exit`; 1 after `exit` alone, or when the input
/// ends without `exit`, or the output is gone.
int Serve(Host& files, ByteStream& stream);

/// zarnlsp's command line: --help and --version, else Serve. `args` without the
/// program name.
int RunLanguageServer(const std::vector<std::string>& args, Host& files, ByteStream& stream);

}  // namespace zarn::lsp
