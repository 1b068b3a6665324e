// The image a disassembly starts from: up to 64 KB of bytes with gaps, and the
// readers of the formats it comes in (Intel HEX, S-records, a binary image).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace zarn::dis {

inline constexpr std::uint32_t kMemorySize = 0x10000;

/// Bytes by address; an address nothing gave is absent.
struct Image {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kMemorySize, 0);
  std::vector<bool> present = std::vector<bool>(kMemorySize, false);
  std::size_t count = 0;
  std::optional<std::uint16_t> entry;  // the start address a format carried

  bool Has(std::uint32_t address) const { return address < kMemorySize && present[address]; }
  std::uint8_t At(std::uint32_t address) const { return bytes[address]; }
  void Put(std::uint32_t address, std::uint8_t value) {
    if (!present[address]) ++count;
    present[address] = true;
    bytes[address] = value;
  }
  bool operator==(const Image& other) const {
    return count == other.count && present == other.present && bytes == other.bytes;
  }
};

/// A run of consecutive present addresses, both ends included.
struct Run {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
};

/// The runs of present addresses in address order.
std::vector<Run> Runs(const Image& image);

/// A fault in an input: the line it is on (0 for the file as a whole) and the text.
struct InputFault {
  int line = 0;
  std::string text;
};

/// Intel HEX: data (00), end (01), segment (02) and linear (04) base records, start
/// records (03, 05) kept as the entry. False with the first fault.
bool ReadIntelHex(InputFile& file, Image& image, InputFault& fault);

/// S-records: S1 to S3 data, S0 and S5/S6 passed over, S7 to S9 kept as the entry.
bool ReadSRecords(InputFile& file, Image& image, InputFault& fault);

/// A binary image whose first byte lies at `base`.
bool ReadBinary(std::string_view data, std::uint32_t base, Image& image, InputFault& fault);

}  // namespace zarn::dis
