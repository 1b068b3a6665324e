// What the linker tells about memory: the usage table, the map's part on regions,
// the JSON size report and its comparison with an earlier one, the usage budgets.
#pragma once

#include <string>
#include <vector>

#include "link/image.h"
#include "link/memory_layout.h"
#include "link/options.h"

namespace zarn::link {

/// The table of --print-memory-usage: per region the bytes used, its size and the
/// percentage used.
std::string UsageTable(const MemoryDescription& description, const std::vector<RegionUse>& uses);

/// The map's closing parts with a memory description: the usage table, then per
/// region its free space and the gaps between what was placed.
std::string MemoryMapText(const MemoryDescription& description, const std::vector<RegionUse>& uses);

/// The JSON report; `description` is null for a link without -C (no regions, no
/// checksums, sections without a region).
std::string ReportJson(const MemoryDescription* description, const Link& link,
                       const MemoryLayout& layout, const std::vector<RegionUse>& uses);

/// The growth or shrinkage per region and per module from the report `before` to
/// `after` (both JSON texts), headed by the name of the earlier one. False with the
/// reason in `error` when `before` is no report.
bool SizeDiffText(const std::string& beforeName, const std::string& before,
                  const std::string& after, std::string& out, std::string& error);

/// True when `text` is a JSON report that --size-diff can compare with; else false
/// with the reason in `error`.
bool IsSizeReport(const std::string& text, std::string& error);

/// The image of `region` alone in its format: for bin exactly its bytes, those not
/// written holding its fill.
std::string RegionImage(const Link& link, const Region& region);

/// A --max-usage budget a region exceeds: one message per region over budget.
void CheckBudgets(const MemoryDescription& description, const std::vector<RegionUse>& uses,
                  const std::vector<MaxUsage>& budgets, MemoryMessages& messages);

}  // namespace zarn::link
