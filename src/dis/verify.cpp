/*
 * Assembles and links disassembled source in memory and reads the resulting image back, so that
 * the disassembler can prove its output before writing it. Verify renders the lines, hands the
 * text to the reassembler and looks for lines to blame: first those with a diagnostic, and only
 * without any, those where the images begin to differ. Blamed lines are replaced in the caller's
 * vector and the next pass starts from the changed text. The loop ends when the images are equal
 * or when nothing more can be replaced.
 */
#include "dis/verify.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "link/linker.h"

namespace zarn::dis {

namespace {

// The source is stored under this name and diagnostics are recognised by it, so both uses must
// stay the same.
constexpr const char* kSourceName = "zarndis.asm";

std::string Hex4(std::uint32_t value) {
  char text[8];
  // The mask keeps the text to four digits, which with "0x" and the terminator takes 7 of the 8
  // bytes.
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

/// The source lines named by "NAME:LINE: " at the start of the lines of `errors`.
std::vector<int> NotedLines(const std::string& errors, const std::string& name) {
  // Numbers stay in the order reported and may repeat; a prefix without a number above zero after
  // it is dropped.
  std::vector<int> lines;
  const std::string prefix = name + ":";
  std::size_t at = 0;
  while (at < errors.size()) {
    std::size_t end = errors.find('\n', at);
    if (end == std::string::npos) end = errors.size();
    if (errors.compare(at, prefix.size(), prefix) == 0) {
      int line = 0;
      std::size_t i = at + prefix.size();
      while (i < end && errors[i] >= '0' && errors[i] <= '9')
        line = line * 10 + (errors[i++] - '0');
      if (line > 0) lines.push_back(line);
    }
    at = end + 1;
  }
  return lines;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string Said(const Line& line) {
  std::string said = line.mnemonic;
  if (!line.operands.empty()) said += " " + line.operands;
  return said;
}

}  // namespace

Reassembly Reassemble(const std::string& source) {
  Reassembly result;
  MemoryHost host;
  host.files[kSourceName] = source;
  const int assembled = RunAssembler({"-q", "-o", "zarndis.mpo", kSourceName}, host);
  result.noted = NotedLines(host.errors, kSourceName);
  // A status of kExitErrors goes on to the link: the noted lines are already collected, and Verify
  // acts on them before it looks at `linked`.
  if (assembled > kExitErrors) {
    result.problem = "the assembler stopped: " + FirstLine(host.errors);
    return result;
  }
  // Otherwise the first line reported for a failed link could be one of the assembler's.
  host.errors.clear();
  const int linked = RunLinker({"-q", "-f", "ihex", "-o", "zarndis.hex", "zarndis.mpo"}, host);
  if (linked != link::kLinked) {
    result.problem = "the linker failed: " + FirstLine(host.errors);
    return result;
  }
  auto hex = MakeTextInput(std::move(host.files["zarndis.hex"]));
  InputFault fault;
  if (!ReadIntelHex(*hex, result.image, fault)) {
    result.problem = "the linked image cannot be read: " + fault.text;
    return result;
  }
  result.linked = true;
  return result;
}

RoundTrip Verify(std::vector<Line>& lines, const Image& image, bool addresses,
                 const Reassembler& reassemble) {
  RoundTrip trip;
  const std::vector<Run> runs = Runs(image);
  for (;;) {
    ++trip.passes;
    std::string source = RenderSource(lines);
    const Reassembly got = reassemble(source);
    // The lines to turn into BYTE lines, by index, with the reason.
    std::vector<std::pair<std::size_t, std::string>> faulty;
    for (int n : got.noted) {
      if (n >= 1 && static_cast<std::size_t>(n) <= lines.size()) {
        faulty.emplace_back(static_cast<std::size_t>(n - 1), "the assembler gave a diagnostic");
      }
    }
    // With no image and no line to blame, another pass would only repeat this one.
    if (faulty.empty() && !got.linked) {
      trip.problem = got.problem;
      return trip;
    }
    if (faulty.empty() && got.image == image) {
      trip.identical = true;
      trip.source = std::move(source);
      return trip;
    }
    if (faulty.empty()) {
      // In each run the first address that differs: the line that holds it (or
      // the last line before it) is wrong; the lines after it may only be moved.
      for (const Run& run : runs) {
        std::uint32_t d = run.lo;
        while (d <= run.hi && got.image.Has(d) && got.image.At(d) == image.At(d)) ++d;
        if (d > run.hi) {
          d = run.hi + 1;  // the run is right; bytes may have been added after it
          if (!got.image.Has(d) || d >= kMemorySize) continue;
        }
        std::size_t best = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const Line& line = lines[i];
          // Lines that occupy no bytes cannot be the cause, and those of other runs are judged
          // with their own run.
          if (line.length == 0 || line.address < run.lo || line.address > run.hi) continue;
          // The last match wins: with lines at 0x0100, 0x0103 and 0x0105 and a difference at
          // 0x0104, the one at 0x0103 is chosen.
          if (line.address <= d) best = i;
        }
        if (best < lines.size()) {
          faulty.emplace_back(best, "assembles to other bytes at " + Hex4(d));
        }
      }
      // Bytes outside every run of the image.
      if (faulty.empty()) {
        trip.problem = "bytes outside the image came out";
        return trip;
      }
    }
    std::sort(faulty.begin(), faulty.end());
    faulty.erase(std::unique(faulty.begin(), faulty.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 faulty.end());
    // Replace from the back, so that the indexes before stay valid.
    for (auto it = faulty.rbegin(); it != faulty.rend(); ++it) {
      const Line& line = lines[it->first];
      const bool byteLine = line.kind == Line::Kind::kData && line.mnemonic == "BYTE";
      // A BYTE line has no simpler form and a line without length has no bytes to give. Stopping
      // here also keeps the loop from retrying the same line forever.
      if (byteLine || line.length == 0) {
        trip.problem = "line " + std::to_string(it->first + 1) + " (" + Said(line) + ") " +
                       it->second + ", and it cannot fall back to BYTE";
        return trip;
      }
      trip.fallbacks.push_back({line.address, Said(line), it->second});
      // Built before the erase, which invalidates the reference `line`.
      std::vector<Line> bytes = AsByteLines(line, image, addresses);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(it->first));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(it->first), bytes.begin(),
                   bytes.end());
    }
  }
}

}  // namespace zarn::dis
