// What the user tells about an image: info files (ranges of code and data, labels,
// entry points, comments) and the symbol files zarnlink -s writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dis/image.h"
#include "host/host.h"

namespace zarn::dis {

enum class RangeKind : std::uint8_t { kCode, kBytes, kWords, kText };

struct InfoRange {
  RangeKind kind = RangeKind::kCode;
  std::uint16_t lo = 0;
  std::uint16_t hi = 0;
};

/// A name for an address, from a symbol file or a label line.
struct GivenName {
  std::string name;
  std::uint16_t address = 0;
  std::string comment;  // label lines only
  std::string where;    // FILE:LINE, for messages
};

struct InfoComment {
  std::uint16_t address = 0;
  std::string text;
};

/// Everything the info files and symbol files say, in the order they say it.
struct Knowledge {
  std::vector<InfoRange> ranges;  // a later range wins over an earlier one
  std::vector<GivenName> labels;  // label lines first, then the symbol files' names
  std::vector<GivenName> symbols;
  std::vector<std::uint16_t> entries;
  std::vector<InfoComment> comments;
};

/// An address as the options and info files write it: 0xF000, 61440, 0170000,
/// >F000 or $F000.
bool ParseAddress(std::string_view text, std::uint16_t& address);

/// A name the assembler takes as a symbol: a letter ($ and ; are letters) then
/// letters and digits, at most 6 characters, and not a register (A, B, Rn, Pn).
bool IsSymbolName(std::string_view name);

/// Reads an info file; false with the first malformed line in `fault`.
bool ReadInfoFile(InputFile& file, const std::string& name, Knowledge& knowledge,
                  InputFault& fault);

/// Reads a symbol file of NAME = $XXXX lines; false with the first malformed line.
bool ReadSymbolFile(InputFile& file, const std::string& name, Knowledge& knowledge,
                    InputFault& fault);

}  // namespace zarn::dis
