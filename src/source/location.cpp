/*
 * Finds and releases a module's section records, and raises high-water marks from the location
 * counter.
 */
#include "source/location.h"

#include <algorithm>

namespace zarn {

SectionRecord* FindSectionById(const LocationState& loc, int id) {
  for (auto& s : loc.sectionList) {
    if (s->id == id) return s.get();
  }
  return nullptr;
}

SectionRecord* ProgramSection(const LocationState& loc) {
  return loc.sectionList.empty() ? nullptr : loc.sectionList.front().get();
}

void ClearSections(LocationState& loc) {
  loc.sectionList.clear();
  // The list owned the records, so this pointer would otherwise dangle.
  loc.currentSection = nullptr;
}

void UpdateHighWater(LocationState& loc) {
  if (loc.absoluteMode) {
    loc.absoluteHighWater = std::max(loc.absoluteHighWater, loc.locationCounter);
  } else if (loc.currentSection != nullptr) {
    // The size never shrinks here: with size 40 and the counter back at 10, it stays 40.
    loc.currentSection->size = std::max(loc.currentSection->size, loc.locationCounter);
  }
}

}  // namespace zarn
