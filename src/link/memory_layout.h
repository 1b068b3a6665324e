// Placement by a memory description: every section in its region, initialised data
// stored where it is loaded, the checks of each region by address, the checksums,
// and the use of every region for the reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/image.h"
#include "link/memory_description.h"

namespace zarn::link {

/// One section as placed: a module's program or data section, or a common.
struct PlacedSection {
  SectionKind kind = SectionKind::kProgram;
  int module = -1;  // program and data sections
  int common = -1;  // commons: index into Link::commons
  int placement = 0;
  int region = 0;
  int loadRegion = -1;      // where its bytes are stored, when not where it runs
  std::uint32_t start = 0;  // the run address
  std::uint32_t load = 0;   // where its bytes are stored (start without load=)
  std::uint32_t size = 0;
};

/// A symbol of define=: the load or run address or the size of one place statement.
struct DescriptionSymbol {
  std::string name6;
  std::uint16_t value = 0;
  int line = 0;
};

/// Consecutive bytes of absolute code written by one module.
struct AbsoluteRun {
  int module = 0;
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  int line = 0;
};

struct ChecksumValue {
  int rule = 0;
  std::uint32_t address = 0;
  std::uint32_t value = 0;
};

/// How much of one region is taken.
struct RegionUse {
  std::uint32_t used = 0;
  std::vector<AddressRun> gaps;  // free runs between what was placed
};

struct MemoryLayout {
  std::vector<PlacedSection> sections;  // in placement order
  // Per module and per common: the load address minus the run address (mod 2^32).
  std::vector<std::uint32_t> programShift;
  std::vector<std::uint32_t> dataShift;
  std::vector<std::uint32_t> commonShift;
  std::vector<DescriptionSymbol> symbols;
  std::vector<AbsoluteRun> absolute;
  std::vector<ChecksumValue> checksums;
};

/// Messages of the placement and its checks, in order.
struct MemoryMessages {
  enum class Kind { kError, kNote, kWarning };
  std::vector<std::pair<Kind, std::string>> lines;
  int errors = 0;
  void Error(std::string text);
  void Note(std::string text);
  void Warning(std::string text);
};

/// Places every section and common of `link` as `description` says, setting the
/// modules' and commons' bases. A kind of section present in the modules that no
/// statement places is a fault of the description (`faults`, status 2).
void PlaceSections(const MemoryDescription& description, Link& link, MemoryLayout& layout,
                   MemoryMessages& faults);

/// The region checks once the code is written: overflow, a section running into
/// another region, absolute code in a reserved region or outside every region.
void CheckRegions(const MemoryDescription& description, const Link& link,
                  const MemoryLayout& layout, MemoryMessages& messages);

/// Computes every checksum and stores it at its symbol, high byte first.
void ApplyChecksums(const MemoryDescription& description, Link& link, MemoryLayout& layout,
                    MemoryMessages& messages);

/// The use of each region, by index.
std::vector<RegionUse> RegionUses(const MemoryDescription& description, const MemoryLayout& layout);

/// The sections as placed without a memory description, for the report.
void ListSections(const Link& link, MemoryLayout& layout);

/// "program section of MAIN (main.mpo)", "common BUF".
std::string SectionLabel(const Link& link, const PlacedSection& section);

}  // namespace zarn::link
