// The memory description of `zarnlink -C FILE`: the target's regions, where each kind
// of section goes, and the checksums patched into the image after placement.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "link/options.h"

namespace zarn::link {

/// A region of memory: `memory NAME start=ADDR size=N [fill=BYTE] [file=PATH
/// [format=...]] [reserved]`.
struct Region {
  std::string name;  // upper case
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  std::uint8_t fill = 0xFF;
  bool reserved = false;
  std::string file;  // the region's own image, or empty
  Format format = Format::kBin;
  int line = 0;

  std::uint32_t Last() const { return start + size - 1; }
  bool Holds(std::uint32_t address) const { return address >= start && address <= Last(); }
};

enum class SectionKind { kProgram, kData, kCommon };

/// `place SECTION REGION [load=REGION] [align=N] [define=LOAD,RUN,SIZE]`.
struct Placement {
  SectionKind kind = SectionKind::kProgram;
  std::string common6;  // COMMON:NAME: the name blank-padded to 6; empty for all commons
  std::string what;     // as it is named in messages: "program", "COMMON:BUF"
  int region = 0;
  int loadRegion = -1;  // -1: stored where it runs
  std::uint32_t align = 1;
  std::array<std::string, 3> define;  // load, run, size: 6 characters, or all empty
  int line = 0;
};

enum class ChecksumKind { kSum8, kSum16, kCrc16, kCrc32 };

/// `checksum SYMBOL ALG REGION|LO-HI`.
struct ChecksumRule {
  std::string symbol6;
  ChecksumKind kind = ChecksumKind::kSum8;
  int region = -1;  // the region named, or -1 for a range
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  int line = 0;
};

struct MemoryDescription {
  std::string file;
  std::vector<Region> regions;
  std::vector<Placement> placements;
  std::vector<ChecksumRule> checksums;
};

/// Reads and checks the description `name`. False, with every fault found as one
/// "FILE:LINE: error: ..." message in `errors`, when it cannot be used.
bool ReadMemoryDescription(Host& host, const std::string& name, MemoryDescription& description,
                           std::vector<std::string>& errors);

/// The index of the region named `name` (any case), or -1.
int FindRegion(const MemoryDescription& description, const std::string& name);

/// The region holding `address`, or -1.
int RegionAt(const MemoryDescription& description, std::uint32_t address);

}  // namespace zarn::link
