// Sections and the location counter as data: the section records of a module, the
// current section and location, and the high-water marks. The directives that move
// them are in sections/sections.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "services/names.h"

namespace zarn {

enum class SectionKind : std::uint8_t { kProgram = 0, kData = 1, kCommon = 2 };

struct SectionRecord {
  std::uint16_t size = 0;  // highest location reached; where the section resumes
  SectionKind kind = SectionKind::kProgram;
  std::int16_t number = 0;   // commons: number given by the object-module header
  Name6 name = kBlankName6;  // commons only ("$BLANK" for the blank common)
  int id = 0;                // unique in the run, >= 2: the ExprResult Base of the section
};

/// Location state shared by both passes and the writers.
/// sectionList order: program section, data section, "$BLANK", named commons.
struct LocationState {
  std::uint16_t locationCounter = 0;
  bool absoluteMode = false;
  SectionRecord* currentSection = nullptr;
  std::uint16_t absoluteHighWater = 0;
  std::vector<std::unique_ptr<SectionRecord>> sectionList;
  int nextSectionId = 2;
  int statementSize = 0;  // pass 1: bytes of the current statement
};

/// `location` moved by `n` bytes; locations wrap at 65536.
constexpr std::uint16_t LocationPlus(std::uint16_t location, int n) {
  return static_cast<std::uint16_t>(location + n);
}

/// Moves the location counter by `n` bytes (wrapping at 65536).
inline void AdvanceLocation(LocationState& loc, int n) {
  loc.locationCounter = LocationPlus(loc.locationCounter, n);
}

/// The section whose id is `id`, or nullptr.
SectionRecord* FindSectionById(const LocationState& loc, int id);

/// The program section (first of sectionList), or nullptr when the list is empty.
SectionRecord* ProgramSection(const LocationState& loc);

/// Empties sectionList (releasing the records).
void ClearSections(LocationState& loc);

void UpdateHighWater(LocationState& loc);

/// Module start: relocatable mode at location 0, no absolute code yet. The sections
/// are kept (pass 1 clears them itself; pass 2 reads back those of pass 1).
inline void StartModule(LocationState& loc) {
  loc.absoluteMode = false;
  loc.locationCounter = 0;
  loc.absoluteHighWater = 0;
}

}  // namespace zarn
