/*
 * Gives sections their run and load addresses from the place statements of a memory description,
 * then checks, patches and measures the result. PlaceSections fills the layout's section list and
 * shifts and sets the bases in the link, so it has to run before code is relocated by those bases.
 * CheckRegions, ApplyChecksums and RegionUses come after the code is written, because they read
 * the absolute runs or the memory and writer arrays. Faults are gathered as messages instead of
 * stopping the work, so one pass can report several. Without a description, ListSections fills the
 * same list from bases already set.
 */
#include "link/memory_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "link/checksums.h"
#include "link/messages.h"

namespace zarn::link {

namespace {

// Pads to four digits but does not cut: an address past the 64 KB, as an overflowing section can
// have, shows as 0x10000.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Works only when `align` is a power of two, as the mask relies on it. AlignUp(0x1003, 4) is
// 0x1006 with the low two bits cleared, 0x1004; an align of 1 changes nothing.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t align) {
  return (value + align - 1) & ~(align - 1);
}

std::string Bytes(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string At(const MemoryDescription& description, int line) {
  return description.file + ":" + std::to_string(line) + ": ";
}

/// "program section of MAIN (main.mpo), 0xEF40-0xF00B, 204 bytes", at `start`.
std::string Placed(const Link& link, const PlacedSection& section, std::uint32_t start,
                   bool loadImage) {
  // The last address is start + size - 1, so the section must not be empty; both callers in
  // CheckRegions skip sections of size 0 first.
  return (loadImage ? "load image of " : "") + SectionLabel(link, section) + ", " + Hex(start) +
         "-" + Hex(start + section.size - 1) + ", " + Bytes(section.size);
}

/// The part of the 64 KB memory that `section` takes in `region` (as it runs, or its
/// load image): false when it takes none there.
bool Span(const PlacedSection& section, int region, std::uint32_t& start, bool& loadImage) {
  // An empty section takes no address, and `start` and `loadImage` are left untouched whenever the
  // result is false.
  if (section.size == 0) return false;
  if (section.loadRegion == region) {
    start = section.load;
    loadImage = true;
    return true;
  }
  if (section.region == region) {
    start = section.start;
    loadImage = false;
    return true;
  }
  return false;
}

}  // namespace

void MemoryMessages::Error(std::string text) {
  // Only errors are counted. Notes and warnings share the list, so a note stays right behind the
  // error it explains.
  ++errors;
  lines.emplace_back(Kind::kError, std::move(text));
}
void MemoryMessages::Note(std::string text) { lines.emplace_back(Kind::kNote, std::move(text)); }
void MemoryMessages::Warning(std::string text) {
  lines.emplace_back(Kind::kWarning, std::move(text));
}

std::string SectionLabel(const Link& link, const PlacedSection& section) {
  // The kind decides which index is valid: commons set `common`, the other kinds set `module`, and
  // the other index stays -1.
  if (section.kind == SectionKind::kCommon) {
    return "common " + Trimmed(link.commons[section.common].name);
  }
  const Module& module = link.modules[section.module];
  return std::string(section.kind == SectionKind::kProgram ? "program" : "data") + " section of " +
         Trimmed(module.name) + " (" + link.files[module.file] + ")";
}

// Lists the program sections of the modules, then their data sections, then the commons. Region -1
// marks that no description placed them, and load equals start because nothing is stored apart
// from where it runs. Empty sections are listed too; readers have to skip them.
void ListSections(const Link& link, MemoryLayout& layout) {
  for (int kind = 0; kind < 2; ++kind) {
    for (size_t m = 0; m < link.modules.size(); ++m) {
      const Module& module = link.modules[m];
      PlacedSection section;
      section.kind = kind == 0 ? SectionKind::kProgram : SectionKind::kData;
      section.module = static_cast<int>(m);
      section.region = -1;
      section.start = kind == 0 ? module.programBase : module.dataBase;
      section.load = section.start;
      section.size = kind == 0 ? module.programSize : module.dataSize;
      layout.sections.push_back(section);
    }
  }
  for (size_t c = 0; c < link.commons.size(); ++c) {
    PlacedSection section;
    section.kind = SectionKind::kCommon;
    section.common = static_cast<int>(c);
    section.region = -1;
    section.start = link.commons[c].base;
    section.load = section.start;
    section.size = link.commons[c].size;
    layout.sections.push_back(section);
  }
}

// Works in passes whose order matters: commons are matched to statements, run addresses are given
// out for all statements, load images go behind them, and only then are bases and shifts taken
// from the finished list. Missing placements are reported last, after the layout is filled in, so
// the caller has to look at `faults` before using it.
void PlaceSections(const MemoryDescription& description, Link& link, MemoryLayout& layout,
                   MemoryMessages& faults) {
  const size_t modules = link.modules.size();
  // Starting from zero means a module or common that no statement places keeps a shift of 0.
  layout.programShift.assign(modules, 0);
  layout.dataShift.assign(modules, 0);
  layout.commonShift.assign(link.commons.size(), 0);

  // Which statement places each common: its own COMMON:NAME, else `common`.
  int allCommons = -1;
  std::vector<int> commonPlacement(link.commons.size(), -1);
  for (size_t p = 0; p < description.placements.size(); ++p) {
    const Placement& placement = description.placements[p];
    if (placement.kind != SectionKind::kCommon) continue;
    if (placement.common6.empty()) {
      allCommons = static_cast<int>(p);
      continue;
    }
    bool found = false;
    for (size_t c = 0; c < link.commons.size(); ++c) {
      // The name is upper-cased here because `common6` is compared as it stands, blanks included.
      // There is no early exit, so every common matching without regard to case is taken.
      if (Upper(link.commons[c].name) == placement.common6) {
        commonPlacement[c] = static_cast<int>(p);
        found = true;
      }
    }
    if (!found) {
      // A name that matches no common is only a warning, so it does not raise the error count.
      faults.Warning(At(description, placement.line) +
                     Text(Message::kMemCommonUnused, {Trimmed(placement.common6)}));
    }
  }
  // The general statement is filled in only after all statements are read, so a common's own
  // COMMON:NAME wins whichever of the two comes first. What is still -1 afterwards has no
  // statement and is reported at the end.
  for (int& p : commonPlacement) {
    if (p < 0) p = allCommons;
  }

  // Run addresses: each statement's sections from its region's cursor.
  std::vector<std::uint32_t> cursor;
  for (const Region& region : description.regions) cursor.push_back(region.start);
  // The sections of one statement lie side by side in layout.sections, so a first index and a
  // count are enough to find them again for the load pass.
  struct Group {
    size_t first = 0;
    size_t count = 0;
    std::uint32_t run = 0;
  };
  std::vector<Group> groups(description.placements.size());
  bool programPlaced = false;
  bool dataPlaced = false;
  for (size_t p = 0; p < description.placements.size(); ++p) {
    const Placement& placement = description.placements[p];
    Group& group = groups[p];
    group.first = layout.sections.size();
    // A reference, so that a later statement for the same region carries on where this one
    // stopped.
    std::uint32_t& at = cursor[placement.region];
    auto add = [&](PlacedSection section) {
      section.placement = static_cast<int>(p);
      section.region = placement.region;
      section.loadRegion = placement.loadRegion;
      // Each section is aligned, not just the first of the statement. With align=16 and the cursor
      // at 0x1000, sections of 0x31 and 0x10 bytes start at 0x1000 and 0x1040, and the cursor ends
      // at 0x1050.
      section.start = AlignUp(at, placement.align);
      section.load = section.start;
      // An empty section gets an aligned address but leaves the cursor alone, so it uses up no
      // padding.
      if (section.size > 0) at = section.start + section.size;
      layout.sections.push_back(section);
    };
    if (placement.kind == SectionKind::kCommon) {
      for (size_t c = 0; c < link.commons.size(); ++c) {
        if (commonPlacement[c] != static_cast<int>(p)) continue;
        // The values follow the member order of PlacedSection, with the size last; reordering
        // those fields would silently change what is set here and in the module case below.
        add({SectionKind::kCommon, -1, static_cast<int>(c), 0, 0, -1, 0, 0, link.commons[c].size});
      }
    } else {
      const bool program = placement.kind == SectionKind::kProgram;
      (program ? programPlaced : dataPlaced) = true;
      for (size_t m = 0; m < modules; ++m) {
        const Module& module = link.modules[m];
        add({placement.kind, static_cast<int>(m), -1, 0, 0, -1, 0, 0,
             program ? module.programSize : module.dataSize});
      }
    }
    group.count = layout.sections.size() - group.first;
    // A statement that got no sections still needs a run address for its define= symbols, so it
    // takes the next aligned one.
    group.run = group.count > 0 ? layout.sections[group.first].start : AlignUp(at, placement.align);
  }

  // Load images after everything that runs in their region, laid out exactly as
  // the sections run, so that one copy of SIZE bytes from LOAD to RUN moves them.
  for (size_t p = 0; p < description.placements.size(); ++p) {
    const Placement& placement = description.placements[p];
    const Group& group = groups[p];
    std::uint32_t size = 0;
    if (group.count > 0) {
      const PlacedSection& last = layout.sections[group.first + group.count - 1];
      // Measured from the first start to the last end, so the padding between sections is
      // included: starts 0x1000 and 0x1040 with a last size of 0x10 give 0x50 bytes.
      size = last.start + last.size - group.run;
    }
    std::uint32_t load = group.run;
    if (placement.loadRegion >= 0) {
      // The cursors now stand behind all running sections, and moving this one on stacks the load
      // images of later statements behind this image. The load address itself is not aligned.
      load = cursor[placement.loadRegion];
      cursor[placement.loadRegion] += size;
      for (size_t i = group.first; i < group.first + group.count; ++i) {
        PlacedSection& section = layout.sections[i];
        // Keeps each section's offset within the group: with a run address of 0x8000 and a load
        // address of 0xE100, a section running at 0x8040 is stored at 0xE140.
        section.load = load + (section.start - group.run);
      }
    }
    if (!placement.define[0].empty()) {
      // The order must match `define`: load, run, size. Without load= the first two are equal.
      const std::uint32_t values[] = {load, group.run, size};
      for (int k = 0; k < 3; ++k) {
        layout.symbols.push_back(
            {placement.define[k], static_cast<std::uint16_t>(values[k]), placement.line});
      }
    }
  }

  // The bases the code records are relocated by, and the shifts to where the
  // bytes are stored.
  for (const PlacedSection& section : layout.sections) {
    // Unsigned wrap-around is intended when the load address is lower. Running at 0x8000 and
    // stored at 0x1000 gives 0xFFFF9000, and adding that to 0x8010 wraps to 0x1010.
    const std::uint32_t shift = section.load - section.start;
    switch (section.kind) {
      case SectionKind::kProgram:
        link.modules[section.module].programBase = section.start;
        layout.programShift[section.module] = shift;
        break;
      case SectionKind::kData:
        link.modules[section.module].dataBase = section.start;
        layout.dataShift[section.module] = shift;
        break;
      case SectionKind::kCommon:
        link.commons[section.common].base = section.start;
        layout.commonShift[section.common] = shift;
        break;
    }
  }

  // A missing statement has no line to point at, so these messages name only the file.
  const std::string file = description.file + ": ";
  bool anyProgram = false;
  bool anyData = false;
  for (const Module& module : link.modules) {
    anyProgram |= module.programSize > 0;
    anyData |= module.dataSize > 0;
  }
  // The pointer to member lets one search serve both sizes; it names the first module with bytes
  // of that kind as the example in the message.
  auto firstWith = [&](std::uint16_t Module::*size) {
    for (const Module& module : link.modules) {
      if (module.*size > 0) return Trimmed(module.name) + " (" + link.files[module.file] + ")";
    }
    return std::string();
  };
  // A kind without a place statement is a fault only if some module has bytes of it.
  if (anyProgram && !programPlaced) {
    faults.Error(file + Text(Message::kMemNotPlaced, {"program", firstWith(&Module::programSize)}));
  }
  if (anyData && !dataPlaced) {
    faults.Error(file + Text(Message::kMemNotPlaced, {"data", firstWith(&Module::dataSize)}));
  }
  for (size_t c = 0; c < link.commons.size(); ++c) {
    if (commonPlacement[c] < 0) {
      faults.Error(file + Text(Message::kMemCommonNotPlaced, {Trimmed(link.commons[c].name)}));
    }
  }
}

// Makes three separate checks: the extent of each region, sections reaching into foreign regions,
// and absolute code. One section can therefore appear under both of the first two.
void CheckRegions(const MemoryDescription& description, const Link& link,
                  const MemoryLayout& layout, MemoryMessages& messages) {
  for (size_t r = 0; r < description.regions.size(); ++r) {
    const Region& region = description.regions[r];
    const int ri = static_cast<int>(r);
    std::uint32_t end = region.start;  // one past the last byte placed
    const PlacedSection* first = nullptr;
    std::uint32_t firstStart = 0;
    bool firstLoad = false;
    std::vector<std::pair<const PlacedSection*, bool>> placed;
    for (const PlacedSection& section : layout.sections) {
      std::uint32_t start = 0;
      bool loadImage = false;
      if (!Span(section, ri, start, loadImage)) continue;
      placed.emplace_back(&section, loadImage);
      end = std::max(end, start + section.size);
      // Takes the first offender in placement order, which need not be the one with the lowest
      // address.
      if (!first && start + section.size > region.Last() + 1) {
        first = &section;
        firstStart = start;
        firstLoad = loadImage;
      }
    }
    // Since `end` starts at the region's start, only a section that also set `first` can carry it
    // past the region, so `first` is not null below. A region 0x1000-0x10FF with an end of 0x1120
    // is over by 0x20, or 32 bytes.
    if (end <= region.Last() + 1) continue;
    const std::string at = At(description, region.line);
    messages.Error(at + Text(Message::kRegionOverflow,
                             {region.name, Hex(region.start), Hex(region.Last()),
                              Bytes(region.size), Bytes(end - (region.Last() + 1))}));
    messages.Note(at +
                  Text(Message::kNoteFirstPastEnd, {Placed(link, *first, firstStart, firstLoad)}));
    // Largest first; the stable sort keeps sections of equal size in placement order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first->size > b.first->size; });
    for (const auto& [section, loadImage] : placed) {
      messages.Note(
          at + Text(Message::kNotePlaced,
                    {region.name, Placed(link, *section, loadImage ? section->load : section->start,
                                         loadImage)}));
    }
  }

  // A section past its region's end that reaches the addresses of another region.
  for (const PlacedSection& section : layout.sections) {
    // The run place and the stored image are tested separately, each against its own home region.
    // A section without load= has no home for the second turn and is skipped there.
    for (const bool loadImage : {false, true}) {
      const int home = loadImage ? section.loadRegion : section.region;
      if (home < 0 || section.size == 0) continue;
      const std::uint32_t lo = loadImage ? section.load : section.start;
      const std::uint32_t hi = lo + section.size - 1;
      for (size_t r = 0; r < description.regions.size(); ++r) {
        const Region& other = description.regions[r];
        // The two ranges are inclusive and miss each other only if one ends before the other
        // starts. Each foreign region touched gives its own error.
        if (static_cast<int>(r) == home || hi < other.start || lo > other.Last()) continue;
        messages.Error(At(description, description.placements[section.placement].line) +
                       Text(Message::kSectionIntoRegion,
                            {Placed(link, section, lo, loadImage), description.regions[home].name,
                             other.name, Hex(other.start), Hex(other.Last())}));
      }
    }
  }

  // Absolute code: every byte in a region that takes bytes.
  for (const AbsoluteRun& run : layout.absolute) {
    const Module& module = link.modules[run.module];
    const std::string where = link.files[module.file] + ":" + std::to_string(run.line) + ": ";
    const std::string who = Trimmed(module.name) + " (" + link.files[module.file] + ")";
    std::uint32_t a = run.lo;
    // Cuts the run into stretches that lie in one region or in none, so each gets one message. A
    // run 0x0FF0-0x100F with a region starting at 0x1000 is handled as 0x0FF0-0x0FFF, outside, and
    // 0x1000-0x100F.
    while (a <= run.hi) {
      const int r = RegionAt(description, a);
      std::uint32_t b = a;
      while (b < run.hi && RegionAt(description, b + 1) == r) ++b;
      const std::string range = a == b ? Hex(a) : Hex(a) + "-" + Hex(b);
      if (r < 0) {
        messages.Error(where + Text(Message::kAbsoluteOutside, {who, range}));
      } else if (description.regions[r].reserved) {
        messages.Error(where +
                       Text(Message::kAbsoluteReserved, {who, range, description.regions[r].name}));
      }
      a = b + 1;
    }
  }
}

// Rules are applied in the order of the description and patch link.memory at once, so a checksum
// whose range covers an earlier one sees the value already stored there.
void ApplyChecksums(const MemoryDescription& description, Link& link, MemoryLayout& layout,
                    MemoryMessages& messages) {
  // One fill byte per address, 0xFF outside the regions. The regions must lie within kMemorySize,
  // since the indexes are not checked here.
  std::vector<std::uint8_t> fill(kMemorySize, 0xFF);
  for (const Region& region : description.regions) {
    std::fill(fill.begin() + region.start, fill.begin() + region.start + region.size, region.fill);
  }
  for (size_t c = 0; c < description.checksums.size(); ++c) {
    const ChecksumRule& rule = description.checksums[c];
    const std::string at = At(description, rule.line);
    const std::string name = Trimmed(rule.symbol6);
    const GlobalSymbol* symbol = nullptr;
    for (const GlobalSymbol& global : link.globals) {
      if (global.name == rule.symbol6) symbol = &global;
    }
    if (!symbol) {
      messages.Error(at + Text(Message::kChecksumUndefined, {name}));
      continue;
    }
    const std::uint32_t width = ChecksumWidth(rule.kind);
    const std::uint32_t address = symbol->value;
    // The symbol must belong to a module, and that same module must have written all `width` bytes
    // at it; otherwise the patch would land on another module's bytes or on unwritten memory. The
    // bound is tested before the writer entry is read.
    bool reserved = symbol->module >= 0;
    for (std::uint32_t i = 0; i < width && reserved; ++i) {
      reserved = address + i < kMemorySize && link.writer[address + i] == symbol->module;
    }
    if (!reserved) {
      const std::string owner =
          symbol->module >= 0 ? Trimmed(link.modules[symbol->module].name) : "a module";
      messages.Error(
          at + Text(Message::kChecksumNoRoom, {name, Hex(address), std::to_string(width), owner}));
      continue;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(rule.hi - rule.lo + 1);
    for (std::uint32_t a = rule.lo; a <= rule.hi; ++a) {
      // The checksum's own bytes count as 0, so the result does not depend on what they held; code
      // that verifies it must do the same. Unwritten addresses count as their fill byte, as in a
      // binary region image.
      const bool own = a >= address && a < address + width;
      bytes.push_back(own ? 0 : link.writer[a] >= 0 ? link.memory[a] : fill[a]);
    }
    const std::uint32_t value = ComputeChecksum(rule.kind, bytes.data(), bytes.size());
    for (std::uint32_t i = 0; i < width; ++i) {
      // For a width of 2 and the value 0x1234, the first byte is shifted by 8 and gives 0x12, the
      // second by 0 and gives 0x34.
      link.memory[address + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    layout.checksums.push_back({static_cast<int>(c), address, value});
  }
}

std::vector<RegionUse> RegionUses(const MemoryDescription& description,
                                  const MemoryLayout& layout) {
  // Marking single addresses means that bytes covered twice are counted once.
  std::vector<bool> taken(kMemorySize, false);
  auto take = [&](std::uint32_t lo, std::uint32_t size) {
    // The limit on `a` keeps a section that overflows the 64 KB from writing past the map.
    for (std::uint32_t a = lo; a < lo + size && a < kMemorySize; ++a) taken[a] = true;
  };
  for (const PlacedSection& section : layout.sections) {
    take(section.start, section.size);
    if (section.loadRegion >= 0) take(section.load, section.size);
  }
  for (const AbsoluteRun& run : layout.absolute) take(run.lo, run.hi - run.lo + 1);
  std::vector<RegionUse> uses;
  for (const Region& region : description.regions) {
    RegionUse use;
    std::uint32_t lastTaken = 0;
    bool any = false;
    for (std::uint32_t a = region.start; a <= region.Last(); ++a) {
      if (!taken[a]) continue;
      ++use.used;
      // A gap needs a taken byte on both sides, so free space before the first or after the last
      // one is not listed. With 0x100F and 0x1020 taken and nothing between, the gap is
      // 0x1010-0x101F.
      if (any && a > lastTaken + 1) use.gaps.push_back({lastTaken + 1, a - 1});
      lastTaken = a;
      any = true;
    }
    uses.push_back(use);
  }
  return uses;
}

}  // namespace zarn::link
