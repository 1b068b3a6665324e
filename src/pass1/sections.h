// Sections, the location counter and the origin handlers shared by both passes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "source/names.h"

namespace zarn {

struct Assembly;

enum SectionKind : std::uint8_t { kProgramSection = 0, kDataSection = 1, kCommonSection = 2 };

struct SectionRecord {
  std::uint16_t size = 0;  // highest location reached; where the section resumes
  SectionKind kind = kProgramSection;
  std::int16_t number = 0;   // commons: number given by the object-module header
  Name6 name = kBlankName6;  // commons only ("$BLANK" for the blank common)
  int id = 0;                // unique in the run, >= 2: the ExprResult Base of the section
};

/// Location state shared by both passes and the writers.
/// SectionList order: program section, data section, "$BLANK", named commons.
struct LocationState {
  std::uint16_t LocationCounter = 0;
  bool AbsoluteMode = false;
  SectionRecord* CurrentSection = nullptr;
  std::uint16_t AbsoluteHighWater = 0;
  std::vector<std::unique_ptr<SectionRecord>> SectionList;
  int nextSectionId = 2;
  int StatementSize = 0;  // pass 1: bytes of the current statement
};

/// The section whose id is `id`, or nullptr.
SectionRecord* FindSectionById(LocationState& loc, int id);

/// The program section (first of SectionList), or nullptr when the list is empty.
SectionRecord* ProgramSection(LocationState& loc);

/// Empties SectionList (releasing the records).
void ClearSections(LocationState& loc);

void UpdateHighWater(LocationState& loc);

/// Makes the section of that kind (and name, for commons) current, creating it
/// when absent. In pass 2 every selection writes out a held byte and sets
/// LoadAddressDue.
void SelectSection(Assembly& as, const Name6& name, SectionKind kind);

/// The origin handlers; the scanner stands on the first operand token.
void AorgDirective(Assembly& as);
void RorgDirective(Assembly& as);
void DorgDirective(Assembly& as);

}  // namespace zarn
