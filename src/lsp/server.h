// zarnlsp's server: JSON-RPC 2.0 requests and notifications of the Language Server
// Protocol in, responses and notifications out, with every answer taken from the
// assembler's own passes (api/assembler_api.h) over the editor's buffers.
//
// The server is a plain object: the program feeds it message bodies from standard
// input and writes what it returns, and the tests do the same in-process.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/assembler_api.h"
#include "host/host.h"
#include "lsp/workspace_host.h"

namespace zarn::lsp {

/// The text of --version, in the form of the other programs' banners.
extern const char* const kVersionText;

class Server {
 public:
  /// Files are read from `files` (the real host in zarnlsp, a memory host in tests).
  explicit Server(Host& files);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// Handles one message body; returns the bodies to send, in order.
  std::vector<std::string> Handle(std::string_view body);
  /// A framing fault of the input (a dropped message): a log message for the client.
  std::vector<std::string> Fault(std::string_view text);

  /// True once `exit` came; the program then ends with exitStatus().
  bool Exited() const { return exited_; }
  int ExitStatus() const { return shutdown_ ? 0 : 1; }

  /// The options every assembly gets (from zarnasm_flags.txt or the client).
  const std::vector<std::string>& Options() const { return options_; }

  struct State;  // the documents and the workspace, in server.cpp

 private:
  std::unique_ptr<State> state_;
  bool exited_ = false;
  bool shutdown_ = false;
  std::vector<std::string> options_;
};

/// The host path of a file URI ("file:///a/b%20c.asm" gives "/a/b c.asm"); empty
/// for anything else.
std::string PathOfUri(std::string_view uri);
/// The file URI of an absolute path.
std::string UriOfPath(std::string_view path);

/// Why `name` cannot be a symbol or macro name; empty when it can.
std::string InvalidNameReason(std::string_view name);

}  // namespace zarn::lsp
