/*
 * Looks up, clears and measures the sections held in LocationState.
 */
#include "source/location.h"

#include <algorithm>

namespace zarn {

SectionRecord* FindSectionById(const LocationState& loc, int id) {
  for (auto& s : loc.SectionList) {
    if (s->id == id) return s.get();
  }
  return nullptr;
}

SectionRecord* ProgramSection(const LocationState& loc) {
  return loc.SectionList.empty() ? nullptr : loc.SectionList.front().get();
}

void ClearSections(LocationState& loc) {
  loc.SectionList.clear();
  // The list owned the records, so this pointer would otherwise dangle.
  loc.CurrentSection = nullptr;
}

void UpdateHighWater(LocationState& loc) {
  if (loc.AbsoluteMode) {
    loc.AbsoluteHighWater = std::max(loc.AbsoluteHighWater, loc.LocationCounter);
  } else if (loc.CurrentSection != nullptr) {
    // Taking the maximum keeps the size when the counter moves back: size 40 with counter 16 stays
    // 40.
    loc.CurrentSection->size = std::max(loc.CurrentSection->size, loc.LocationCounter);
  }
}

}  // namespace zarn
