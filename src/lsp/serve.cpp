/*
 * Runs the language server: it reads blocks from the stream, cuts them into frames, hands those to
 * the Server and writes the framed answers back in order. RunLanguageServer deals with the
 * arguments first and enters Serve when none of them ends the program.
 */
#include "lsp/serve.h"

#include "lsp/framing.h"
#include "lsp/server.h"

namespace zarn::lsp {

namespace {

constexpr const char* kHelp =
    "Usage: zarnlsp [--help] [--version]\n"
    "Speaks the Language Server Protocol on standard input and output for zarnasm\n"
    "sources: diagnostics from the assembler's passes, definitions, references,\n"
    "hover with values and assembled bytes, symbols, completion, rename, inlay hints\n"
    "and formatting. Options for the assemblies come from zarnasm_flags.txt at the\n"
    "workspace root or from the client's initialization options.\n";

}  // namespace

int Serve(Host& files, ByteStream& stream) {
  Server server(files);
  FrameReader reader;
  std::vector<char> block(1 << 16);
  while (true) {
    const std::size_t n = stream.Read(block.data(), block.size());
    if (n == 0) return 1;  // the client went away without exit
    reader.Feed(std::string_view(block.data(), n));
    // One block can hold several messages or just part of one, so the reader is emptied before the
    // next Read.
    for (Frame frame = reader.Next(); frame.kind != Frame::Kind::kNone; frame = reader.Next()) {
      const std::vector<std::string> out =
          frame.kind == Frame::Kind::kBody ? server.Handle(frame.body) : server.Fault(frame.fault);
      for (const std::string& body : out) {
        if (!stream.Write(Framed(body))) return 1;
      }
      // The answers are written before this test, and frames that follow `exit` in the same block
      // are not handled.
      if (server.Exited()) return server.ExitStatus();
    }
  }
}

int RunLanguageServer(const std::vector<std::string>& args, Host& files, ByteStream& stream) {
  // Arguments are taken in order, so an unknown one before --help ends with status 2 and no help
  // text.
  for (const std::string& a : args) {
    if (a == "--version" || a == "-V") {
      stream.Write(kVersionText);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      stream.Write(kHelp);
      return 0;
    }
    // Clients pass --stdio; the server speaks nothing else.
    if (a != "--stdio") {
      files.ErrorWrite("zarnlsp: unknown argument " + a + " (see zarnlsp --help)\n");
      return 2;
    }
  }
  return Serve(files, stream);
}

}  // namespace zarn::lsp
