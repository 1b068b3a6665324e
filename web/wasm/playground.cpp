// The toolchain's entry points for the browser playground: a workspace of files in
// an in-memory host, the assembler and the linker run over it in-process, exactly
// as the command-line programs run over the file system.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <ctime>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "link/linker.h"

namespace zarn::web {
namespace {

using emscripten::val;

/// The bytes of a Uint8Array.
std::string BytesOf(const val& array) {
  std::string bytes(array["length"].as<std::size_t>(), '\0');
  if (!bytes.empty()) {
    val view(emscripten::typed_memory_view(bytes.size(),
                                           reinterpret_cast<unsigned char*>(bytes.data())));
    view.call<void>("set", array);
  }
  return bytes;
}

/// A Uint8Array holding a copy of `bytes`.
val ArrayOf(const std::string& bytes) {
  val view(emscripten::typed_memory_view(bytes.size(),
                                         reinterpret_cast<const unsigned char*>(bytes.data())));
  return val::global("Uint8Array").new_(view);
}

std::vector<std::string> Strings(const val& array) {
  std::vector<std::string> out;
  const std::size_t n = array["length"].as<std::size_t>();
  for (std::size_t i = 0; i < n; ++i) out.push_back(array[i].as<std::string>());
  return out;
}

/// One workspace: its files, the console and standard error of the runs, the clock.
class Workspace {
 public:
  /// The clock every run reads: `seconds` since 1970 in UTC, as SOURCE_DATE_EPOCH
  /// sets it for the command-line programs. False (clock unchanged) when the
  /// calendar cannot hold the instant.
  bool setClock(double seconds) {
    if (!(seconds >= 0) || seconds > 253402300799.0) return false;  // to 9999-12-31
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm result{};
    if (::gmtime_r(&t, &result) == nullptr) return false;
    host_.clock = result;
    return true;
  }

  void putFile(const std::string& name, const val& bytes) { host_.files[name] = BytesOf(bytes); }
  void removeFile(const std::string& name) { host_.files.erase(name); }
  void clearFiles() { host_.files.clear(); }

  /// The file's bytes, or undefined when there is none.
  val file(const std::string& name) const {
    auto it = host_.files.find(name);
    return it == host_.files.end() ? val::undefined() : ArrayOf(it->second);
  }

  val fileNames() const {
    val names = val::array();
    for (const auto& [name, bytes] : host_.files) names.call<void>("push", name);
    return names;
  }

  /// Runs the assembler or the linker with `args` (no program name); the exit status.
  int assemble(const val& args) { return RunAssembler(Strings(args), host_); }
  int link(const val& args) { return RunLinker(Strings(args), host_); }

  /// What the runs wrote to the console or to standard error since the last call.
  val takeConsole() { return Take(host_.console); }
  val takeErrors() { return Take(host_.errors); }

 private:
  static val Take(std::string& text) {
    val out = ArrayOf(text);
    text.clear();
    return out;
  }

  MemoryHost host_;
};

EMSCRIPTEN_BINDINGS(zarn_playground) {
  emscripten::class_<Workspace>("Workspace")
      .constructor<>()
      .function("setClock", &Workspace::setClock)
      .function("putFile", &Workspace::putFile)
      .function("removeFile", &Workspace::removeFile)
      .function("clearFiles", &Workspace::clearFiles)
      .function("file", &Workspace::file)
      .function("fileNames", &Workspace::fileNames)
      .function("assemble", &Workspace::assemble)
      .function("link", &Workspace::link)
      .function("takeConsole", &Workspace::takeConsole)
      .function("takeErrors", &Workspace::takeErrors);
}

}  // namespace
}  // namespace zarn::web
