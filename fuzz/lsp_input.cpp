// The language server's message layer in-process: the input's bytes go through the
// Content-Length framing to a server that is initialized on a small workspace in
// memory with one document open, so that requests reach their handlers.
#include <algorithm>
#include <string>
#include <string_view>

#include "host/memory_host.h"
#include "inputs.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace zarn::fuzz {

namespace {

constexpr const char* kMain =
    "       IDT    'MAIN'\n"
    "       MLIB   'LIB/M'\n"
    "       DEF    START\n"
    "COUNT  EQU    >12\n"
    "START  MOV    %COUNT,B\n"
    "       SHOW   COUNT\n"
    "       COPY   part.asm\n"
    "       JMP    START\n"
    "       END    START\n";

}  // namespace

int RunLspInput(const std::uint8_t* data, std::size_t size) {
  MemoryHost files;
  files.files["/ws/LIB/MSHOW"] = "SHOW   $MACRO V\n       MOVD   %:V:,R4\n       $END\n";
  files.files["/ws/part.asm"] = "LOOP   DJNZ   B,LOOP\n";
  files.files["/ws/zarnasm_flags.txt"] = "-D LEVEL=2\n";
  lsp::Server server(files);
  server.Handle(
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"rootUri":"file:///ws"}})");
  std::string open = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                     R"({"uri":"file:///ws/main.asm","languageId":"zarnasm","version":1,"text":")";
  for (const char* c = kMain; *c != '\0'; ++c)
    open += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  open += "\"}}}";
  server.Handle(open);

  // The first byte sets the size of the pieces the rest arrives in (1 to 256 bytes),
  // as a pipe hands over what it has.
  if (size == 0) return 0;
  const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  lsp::FrameReader reader;
  while (!rest.empty() && !server.Exited()) {
    const std::size_t n = std::min(piece, rest.size());
    reader.Feed(rest.substr(0, n));
    rest.remove_prefix(n);
    for (lsp::Frame f = reader.Next(); f.kind != lsp::Frame::Kind::kNone && !server.Exited();
         f = reader.Next()) {
      if (f.kind == lsp::Frame::Kind::kBody) {
        server.Handle(f.body);
      } else {
        server.Fault(f.fault);
      }
    }
  }
  return server.Exited() ? server.ExitStatus() : 0;
}

}  // namespace zarn::fuzz
