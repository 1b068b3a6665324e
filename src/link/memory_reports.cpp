/*
 * Turns a finished layout into its outputs: the usage table, the memory map, the JSON report, the
 * images of single regions, and the check of usage budgets. The functions taking `uses` index it
 * in step with the description's regions, so it must come from RegionUses on the same description.
 * ReportJson also feeds the comparison of two links: ReadSizes reads its "regions" and "modules"
 * lists back, and DiffLines compares the sums by name. A change to those keys therefore has to be
 * made on both sides.
 */
#include "link/memory_reports.h"

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "link/checksums.h"
#include "link/messages.h"
#include "link/outputs.h"

namespace zarn::link {

namespace {

using Json = nlohmann::ordered_json;

std::string Hex4(std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

std::string Padded(std::string text, size_t width) {
  // Longer text is kept whole, so a long name pushes its line to the right instead of being cut.
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

/// A size as the usage table shows it: "4 KB" for whole kilobytes, else "258 B".
std::string SizeText(std::uint32_t size) {
  // The test for 0 makes an empty region read "0 B", since 0 would also pass as a whole number of
  // kilobytes.
  if (size > 0 && size % 1024 == 0) return std::to_string(size / 1024) + " KB";
  return std::to_string(size) + " B";
}

/// `used` of `size` in hundredths of a percent, rounded half up.
std::uint32_t Hundredths(std::uint32_t used, std::uint32_t size) {
  // Computes twice the result, adds 1 and halves, which rounds in integers: 1 of 32 gives 625,
  // then 626 / 2 = 313, so 3.125% becomes 3.13%. `size` must not be 0.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(used) * 20000 / size + 1) / 2);
}

std::string PercentText(std::uint32_t hundredths) {
  char text[16];
  // The fraction is padded to two digits, so 5 reads "0.05" and not "0.5".
  std::snprintf(text, sizeof text, "%u.%02u", hundredths / 100, hundredths % 100);
  return text;
}

// Negative numbers bring their own sign, and 0 gets none.
std::string Signed(long long value) { return (value > 0 ? "+" : "") + std::to_string(value); }

}  // namespace

std::string UsageTable(const MemoryDescription& description, const std::vector<RegionUse>& uses) {
  std::string out = "Memory region         Used Size  Region Size  %age Used\n";
  for (size_t r = 0; r < description.regions.size(); ++r) {
    const Region& region = description.regions[r];
    // The widths add up to 31, 44 and, with the percent sign, 55, which is where the headings
    // above end; change both together.
    out += RightAligned(region.name + ":", 17) + RightAligned(SizeText(uses[r].used), 14) +
           RightAligned(SizeText(region.size), 13) +
           RightAligned(PercentText(Hundredths(uses[r].used, region.size)), 10) + "%\n";
  }
  return out;
}

std::string MemoryMapText(const MemoryDescription& description,
                          const std::vector<RegionUse>& uses) {
  std::string out = "\nMemory usage:\n" + UsageTable(description, uses) + "\nFree space:\n";
  for (size_t r = 0; r < description.regions.size(); ++r) {
    const Region& region = description.regions[r];
    out +=
        "  " + Padded(region.name, 8) + " " + Hex4(region.start) + "-" + Hex4(region.Last()) + "  ";
    // A reserved region shows no free bytes, fill or gaps.
    if (region.reserved) {
      out += "reserved\n";
      continue;
    }
    // The free count includes the space before the first and after the last taken byte, so it can
    // be larger than the sum of the gaps listed below it.
    out += std::to_string(region.size - uses[r].used) + " bytes free, fill " +
           Hex4(region.fill).substr(2) + "\n";
    for (const AddressRun& gap : uses[r].gaps) {
      out += "    gap    " + Hex4(gap.lo) + "-" + Hex4(gap.hi) + "  " +
             std::to_string(gap.hi - gap.lo + 1) + " bytes\n";
    }
  }
  return out;
}

// `description` may be null for a link without one. The lists are still written, with "regions"
// empty and the region fields of the sections null, so a reader finds the same keys either way.
std::string ReportJson(const MemoryDescription* description, const Link& link,
                       const MemoryLayout& layout, const std::vector<RegionUse>& uses) {
  // The ordered JSON type keeps keys in the order they are added, so the order of the statements
  // here is the order in the report.
  Json report = Json::object();
  Json regions = Json::array();
  if (description) {
    for (size_t r = 0; r < description->regions.size(); ++r) {
      const Region& region = description->regions[r];
      Json entry = {{"name", region.name},
                    {"start", region.start},
                    {"size", region.size},
                    {"used", uses[r].used},
                    {"free", region.size - uses[r].used},
                    {"fill", region.fill},
                    {"reserved", region.reserved}};
      entry["file"] = region.file.empty() ? Json(nullptr) : Json(region.file);
      regions.push_back(std::move(entry));
    }
  }
  report["regions"] = std::move(regions);

  Json modules = Json::array();
  for (const Module& module : link.modules) {
    modules.push_back({{"name", Trimmed(module.name)},
                       {"file", link.files[module.file]},
                       {"program", module.programSize},
                       {"data", module.dataSize}});
  }
  report["modules"] = std::move(modules);

  Json sections = Json::array();
  for (const PlacedSection& section : layout.sections) {
    // Empty sections are in the layout but take no memory, so they are left out.
    if (section.size == 0) continue;
    Json entry = Json::object();
    if (section.kind == SectionKind::kCommon) {
      entry["module"] = nullptr;
      entry["file"] = nullptr;
      entry["kind"] = "common";
      entry["common"] = Trimmed(link.commons[section.common].name);
    } else {
      const Module& module = link.modules[section.module];
      entry["module"] = Trimmed(module.name);
      entry["file"] = link.files[module.file];
      entry["kind"] = section.kind == SectionKind::kProgram ? "program" : "data";
      entry["common"] = nullptr;
    }
    entry["region"] = description && section.region >= 0
                          ? Json(description->regions[section.region].name)
                          : Json(nullptr);
    entry["start"] = section.start;
    entry["size"] = section.size;
    entry["load"] = section.load;
    // A section stored where it runs reports its run region here, so "region" has to be set before
    // this line.
    entry["load_region"] = description && section.loadRegion >= 0
                               ? Json(description->regions[section.loadRegion].name)
                               : entry["region"];
    sections.push_back(std::move(entry));
  }
  report["sections"] = std::move(sections);

  Json absolute = Json::array();
  for (const AbsoluteRun& run : layout.absolute) {
    const Module& module = link.modules[run.module];
    absolute.push_back({{"module", Trimmed(module.name)},
                        {"file", link.files[module.file]},
                        {"start", run.lo},
                        {"size", run.hi - run.lo + 1}});
  }
  report["absolute"] = std::move(absolute);

  Json checksums = Json::array();
  for (const ChecksumValue& value : layout.checksums) {
    // This is the one use of `description` without a null test: checksum values come only from
    // rules of a description, so the list must be empty without one.
    const ChecksumRule& rule = description->checksums[value.rule];
    checksums.push_back({{"symbol", Trimmed(rule.symbol6)},
                         {"algorithm", std::string(ChecksumName(rule.kind))},
                         {"start", rule.lo},
                         {"end", rule.hi},
                         {"address", value.address},
                         {"value", value.value}});
  }
  report["checksums"] = std::move(checksums);
  return report.dump(2) + "\n";
}

namespace {

/// name -> bytes, in first appearance order.
struct Sizes {
  std::vector<std::string> order;
  std::map<std::string, long long> bytes;
  void Add(const std::string& name, long long size) {
    // emplace succeeds only for a new name, so `order` holds each name once while sizes of the
    // same name add up: two modules MAIN of 100 and 20 bytes count as one of 120.
    if (bytes.emplace(name, 0).second) order.push_back(name);
    bytes[name] += size;
  }
};

// Checks the presence and type of each key before reading it, because indexing a const object by a
// missing key is undefined and a wrong type would throw. Other keys are ignored. On failure the
// two sums may be partly filled and should not be used.
bool ReadSizes(const Json& report, Sizes& regions, Sizes& modules, std::string& error) {
  if (!report.is_object() || !report.contains("regions") || !report["regions"].is_array() ||
      !report.contains("modules") || !report["modules"].is_array()) {
    error = "no \"regions\" and \"modules\" lists";
    return false;
  }
  for (const Json& region : report["regions"]) {
    if (!region.is_object() || !region.contains("name") || !region["name"].is_string() ||
        !region.contains("used") || !region["used"].is_number_unsigned()) {
      error = "a region without a name and a used size";
      return false;
    }
    regions.Add(region["name"].get<std::string>(), region["used"].get<long long>());
  }
  for (const Json& module : report["modules"]) {
    if (!module.is_object() || !module.contains("name") || !module["name"].is_string() ||
        !module.contains("program") || !module["program"].is_number_unsigned() ||
        !module.contains("data") || !module["data"].is_number_unsigned()) {
      error = "a module without a name and its program and data sizes";
      return false;
    }
    modules.Add(module["name"].get<std::string>(),
                module["program"].get<long long>() + module["data"].get<long long>());
  }
  return true;
}

// Lists new and changed names in the order of the later report, then those that are gone in the
// order of the earlier one. Names of equal size give no line. A change from 200 to 180 shows as
// -20 with "(200 -> 180)".
void DiffLines(const char* what, const Sizes& before, const Sizes& after, std::string& out) {
  auto line = [&](const std::string& name, long long change, const std::string& detail) {
    out += "  " + std::string(what) + " " + Padded(name, 8) + " " +
           RightAligned(Signed(change), 7) + " bytes  " + detail + "\n";
  };
  for (const std::string& name : after.order) {
    const long long now = after.bytes.at(name);
    const auto old = before.bytes.find(name);
    if (old == before.bytes.end()) {
      line(name, now, "(new)");
    } else if (old->second != now) {
      line(name, now - old->second,
           "(" + std::to_string(old->second) + " -> " + std::to_string(now) + ")");
    }
  }
  for (const std::string& name : before.order) {
    if (!after.bytes.count(name)) line(name, -before.bytes.at(name), "(gone)");
  }
}

}  // namespace

bool IsSizeReport(const std::string& text, std::string& error) {
  // With exceptions turned off, bad input gives a discarded value that must be tested before
  // anything else is done with it.
  const Json report = Json::parse(text, nullptr, false);
  if (report.is_discarded()) {
    error = "not JSON";
    return false;
  }
  Sizes regions;
  Sizes modules;
  return ReadSizes(report, regions, modules, error);
}

std::string RegionImage(const Link& link, const Region& region) {
  // The binary form is exactly region.size bytes long: each byte some module wrote, and the fill
  // byte elsewhere.
  if (region.format == Format::kBin) {
    std::string out(region.size, static_cast<char>(region.fill));
    for (std::uint32_t i = 0; i < region.size; ++i) {
      if (link.writer[region.start + i] >= 0)
        out[i] = static_cast<char>(link.memory[region.start + i]);
    }
    return out;
  }
  // The text formats are written from a whole Link, so a partial one is built that takes over the
  // writer entries of this region alone.
  Link part;
  part.memory = link.memory;
  for (std::uint32_t a = region.start; a <= region.Last(); ++a) part.writer[a] = link.writer[a];
  part.entry = link.entry;
  // front() is undefined on an empty list, so a link without modules passes none on.
  if (!link.modules.empty()) part.modules.push_back(link.modules.front());
  return region.format == Format::kSrec ? SRecordText(part) : IntelHexText(part);
}

// `before` may be any text and is checked, and `out` is set only on success.
bool SizeDiffText(const std::string& beforeName, const std::string& before,
                  const std::string& after, std::string& out, std::string& error) {
  const Json old = Json::parse(before, nullptr, false);
  if (old.is_discarded()) {
    error = "not JSON";
    return false;
  }
  Sizes oldRegions;
  Sizes oldModules;
  if (!ReadSizes(old, oldRegions, oldModules, error)) return false;
  Sizes newRegions;
  Sizes newModules;
  // This parse throws on bad JSON and the result of ReadSizes is not looked at, so `after` must be
  // a report as ReportJson writes it.
  ReadSizes(Json::parse(after), newRegions, newModules, error);
  std::string lines;
  DiffLines("region", oldRegions, newRegions, lines);
  DiffLines("module", oldModules, newModules, lines);
  out = "Size changes from " + beforeName + ":\n" + (lines.empty() ? "  (none)\n" : lines);
  return true;
}

void CheckBudgets(const MemoryDescription& description, const std::vector<RegionUse>& uses,
                  const std::vector<MaxUsage>& budgets, MemoryMessages& messages) {
  for (const MaxUsage& budget : budgets) {
    const int r = FindRegion(description, budget.region);
    if (r < 0) continue;  // refused before the link
    const Region& region = description.regions[r];
    const std::uint64_t used = uses[r].used;
    // Compares by cross-multiplying in 64 bits, so no rounding affects the verdict. With 80.00% of
    // 1000 bytes, 800 passes and 801 fails. The percentage in the message is rounded: 52429 of
    // 65536 bytes exceeds 80% yet prints as 80.00, which the exact byte counts beside it make
    // clear.
    if (used * 10000 <= static_cast<std::uint64_t>(budget.hundredths) * region.size) continue;
    messages.Error("zarnlink: " +
                   Text(Message::kMaxUsageExceeded,
                        {region.name, PercentText(Hundredths(uses[r].used, region.size)),
                         std::to_string(uses[r].used), std::to_string(region.size), budget.text}));
  }
}

}  // namespace zarn::link
