#include "inputs.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dis/program.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "link/linker.h"

namespace zarn::fuzz {

namespace {

// COPY files that copy themselves more than once fan out up to the nesting limit:
// bounded, and meant to be, but a run of that size takes seconds and hides the other
// paths from the fuzzer. So after this many openings of sources and COPY files a run
// finds no more of them (a COPY error, or a source that cannot be read again). The
// library files do not count: a library is read at each MLIB and call, as often as
// the source says. The nesting limits themselves are tested with the other tests.
constexpr int kOpeningLimit = 16;

void LimitOpenings(MemoryHost& host) {
  auto openings = std::make_shared<int>(0);
  host.beforeOpen = [openings](MemoryHost& h, const std::string& name) {
    if (name.rfind("LIB/", 0) == 0) return;
    if (++*openings > kOpeningLimit) h.notRegular.insert(name);
  };
}

// Macro calls stop far sooner than in a normal run. A 16 KB input holds a thousand
// calls of a macro that calls itself; at the usual 256 levels such an input lists over
// a million lines, which is bounded and meant to be, but takes the fuzz build many
// seconds and hides the other paths. The limits themselves are tested with the
// other tests.
constexpr ExpansionLimits kFuzzExpansionLimits{.depth = 16, .perCall = 200};

// Every input that makes the run ask for a file name gets no reply.
int Run(MemoryHost& host, const std::vector<std::string>& args) {
  LimitOpenings(host);
  return RunAssembler(args, host, kFuzzExpansionLimits);
}

std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t end = text.find('\n', lineStart);
    std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
    if (text.substr(lineStart, lineEnd - lineStart) == kPartSeparator) {
      parts.push_back(text.substr(start, lineStart - start));
      start = lineEnd == text.size() ? text.size() : lineEnd + 1;
    }
    if (end == std::string_view::npos) break;
    lineStart = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

int RunAssembleInput(const std::uint8_t* data, std::size_t size) {
  MemoryHost host;
  std::string source = "       OPTION X\n";
  source.append(reinterpret_cast<const char*>(data), size);
  host.files["T.ASM"] = std::move(source);
  return Run(host, {"T;"});
}

int RunProjectInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> parts = SplitParts(text);

  MemoryHost host;
  std::string main;
  if (options & 0x04) main += "       OPTION S\n";
  if (options & 0x08) main += "       OPTION X\n";
  main.append(parts[0]);
  host.files["T.ASM"] = std::move(main);
  if (parts.size() > 1) host.files["C1.ASM"] = std::string(parts[1]);
  // In option mode with -I, the second COPY file is found in the include folder.
  const bool optionMode = (options & 0x20) != 0;
  const bool include = optionMode && (options & 0x40) != 0;
  if (parts.size() > 2) host.files[include ? "INC/C2.ASM" : "C2.ASM"] = std::string(parts[2]);
  if (parts.size() > 3) host.files["LIB/MMLIST"] = std::string(parts[3]);
  for (std::size_t i = 4; i < parts.size(); ++i) {
    std::string_view member = parts[i];
    std::size_t nameEnd = member.find('\n');
    if (nameEnd == std::string_view::npos) nameEnd = member.size();
    std::string name = "LIB/M";
    name.append(member.substr(0, nameEnd));
    host.files[name] = std::string(member.substr(std::min(member.size(), nameEnd + 1)));
  }
  if (optionMode) {
    // Option mode: -o and -l, -I, -D and the diagnostic form chosen by the bits.
    std::vector<std::string> args;
    if (!(options & 0x01)) args.insert(args.end(), {"-l", "T.LST"});
    if (!(options & 0x02)) args.insert(args.end(), {"-o", "T.MPO"});
    if (options & 0x10) args.push_back("--diagnostics=console");
    if (include) args.insert(args.end(), {"-I", "INC"});
    if (options & 0x80) args.insert(args.end(), {"-D", "FLAG=>1F", "-DON"});
    args.push_back("T.ASM");
    return Run(host, args);
  }
  // The dialogue: bits 0 and 1 drop the listing and the object; bit 4 names every
  // file in full.
  const std::string listing = (options & 0x01) ? "" : "T";
  const std::string object = (options & 0x02) ? "" : "T";
  if (options & 0x10) return Run(host, {"T.ASM," + listing + "," + object});
  if ((options & 0x03) == 0) return Run(host, {"T;"});
  return Run(host, {"T," + listing + "," + object});
}

int RunLinkInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> parts = SplitParts(text);
  if (parts.size() > 8) parts.resize(8);

  MemoryHost host;
  std::vector<std::string> args = {"-o", "out.img"};
  static constexpr const char* kFormats[] = {"ihex", "srec", "bin", "mpo"};
  args.push_back("-f");
  args.push_back(kFormats[options & 0x03]);
  if (options & 0x04) args.insert(args.end(), {"-m", "out.map"});
  if (options & 0x08) args.insert(args.end(), {"-s", "out.sym"});
  // A part whose first line is "#memory" is a memory description, placing instead
  // of the -T bases.
  bool described = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].substr(0, 8) != "#memory\n") continue;
    host.files["mem.cfg"] = std::string(parts[i]);
    args.insert(args.end(), {"-C", "mem.cfg", "--report=out.json", "--print-memory-usage"});
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    described = true;
    break;
  }
  if ((options & 0x10) && !described) {
    args.insert(args.end(), {"-T", "program=0x8000", "-T", "data=0x0100"});
  }
  if (options & 0x20) args.insert(args.end(), {"--fill=0xFF", "--range=0x8000-0x80FF"});
  if (options & 0x40) args.insert(args.end(), {"-e", "START"});
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name = "M";
    name += std::to_string(i);
    name += ".MPO";
    host.files[name] = std::string(parts[i]);
    if ((options & 0x80) && i + 1 == parts.size() && i > 0) {
      args.insert(args.end(), {"-l", name});
    } else {
      args.push_back(name);
    }
  }
  LimitOpenings(host);
  return RunLinker(args, host);
}

int RunDisassembleInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string_view> parts = SplitParts(text);

  MemoryHost host;
  static constexpr const char* kFormats[] = {"ihex", "srec", "bin", "mpo"};
  host.files["IMG"] = std::string(parts[0]);
  std::vector<std::string> args = {"-o", "out.asm", "-f", kFormats[options & 0x03]};
  if (parts.size() > 1 && (options & 0x04)) {
    host.files["IMG.INF"] = std::string(parts[1]);
    args.insert(args.end(), {"-i", "IMG.INF"});
  }
  if (parts.size() > 2 && (options & 0x08)) {
    host.files["IMG.SYM"] = std::string(parts[2]);
    args.insert(args.end(), {"-s", "IMG.SYM"});
  }
  if (options & 0x10) args.push_back("--entry=0");
  if (options & 0x20) args.push_back("--entry=0xF000");
  if (options & 0x40) args.push_back("--addresses");
  if (options & 0x80) args.push_back("--base=0xF000");
  args.push_back("IMG");
  const int status = RunDisassembler(args, host);
  if (status == dis::kNotReproduced) {
    std::fputs(host.errors.c_str(), stderr);
    std::abort();
  }
  return status;
}

}  // namespace zarn::fuzz
