// The round trip: the output assembled and linked again in memory, compared with
// the image byte for byte; a line that does not give its bytes becomes BYTE lines,
// until the whole output gives the image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dis/disassembler.h"
#include "dis/image.h"

namespace zarn::dis {

/// What a source text assembles and links to.
struct Reassembly {
  bool linked = false;     // an image came out
  Image image;             // what it holds
  std::vector<int> noted;  // the source lines the assembler gave a diagnostic for
  std::string problem;     // when nothing came out: why
};

using Reassembler = std::function<Reassembly(const std::string& source)>;

/// The real assembler and linker over an in-memory host.
Reassembly Reassemble(const std::string& source);

/// A line that fell back to BYTE, and why.
struct Fallback {
  std::uint32_t address = 0;
  std::string said;  // what the line said
  std::string why;
};

struct RoundTrip {
  bool identical = false;
  int passes = 0;  // reassemblies made
  std::vector<Fallback> fallbacks;
  std::string problem;  // when not identical
  std::string source;   // when identical: the text that reassembled to the image
};

/// Reassembles `lines` and turns lines into BYTE lines until they give `image`.
RoundTrip Verify(std::vector<Line>& lines, const Image& image, bool addresses,
                 const Reassembler& reassemble);

}  // namespace zarn::dis
