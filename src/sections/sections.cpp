// Sections: making one current, and writing out a held byte before the location
// jumps. Both passes run these routines; their diagnostics only count in pass 2,
// where recording is on.
#include "sections/sections.h"

#include <algorithm>

namespace zarn {

namespace {

const Name6 kDataName = MakeName6("$DATA");
const Name6 kBlankCommonName = MakeName6("$BLANK");

SectionRecord* NewSection(LocationState& loc, SectionKind kind, const Name6& name) {
  auto record = std::make_unique<SectionRecord>();
  record->kind = kind;
  if (kind == SectionKind::kCommon) record->name = name;
  record->id = loc.nextSectionId++;
  SectionRecord* raw = record.get();
  auto& list = loc.sectionList;
  auto at = list.end();
  if (kind == SectionKind::kData) {
    // The data section follows the program section.
    at = list.begin() + std::min<std::size_t>(1, list.size());
  } else if (kind == SectionKind::kCommon && name == kBlankCommonName) {
    // The blank common goes before the named commons.
    at = std::find_if(list.begin(), list.end(),
                      [](const auto& s) { return s->kind == SectionKind::kCommon; });
  } else if (kind == SectionKind::kProgram) {
    at = list.begin();
  }
  list.insert(at, std::move(record));
  return raw;
}

}  // namespace

void FlushHeldByte(ObjectWriter& object, int pass) {
  if (pass == 2 && object.bytePending) FlushPendingByte(object);
}

void SelectSection(const SectionParts& as, const Name6& name, SectionKind kind) {
  LocationState& loc = as.loc;
  SectionRecord* target = nullptr;
  if (kind == SectionKind::kProgram) {
    target = ProgramSection(loc);
    if (target == nullptr) {
      target = NewSection(loc, SectionKind::kProgram, name);
      as.object.loadAddressDue = true;
    }
  } else {
    if (kind == SectionKind::kCommon && name == kDataName) {
      kind = SectionKind::kData;
      RecordDiagnostic(as.diag, DiagnosticCode::kDsegAssumed);
    }
    for (auto& s : loc.sectionList) {
      if (s->kind == kind && (kind != SectionKind::kCommon || s->name == name)) {
        target = s.get();
        break;
      }
    }
    if (target == nullptr) {
      // Pass 1 has seen every section, so pass 2 should always find it.
      if (as.pass == 2) RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
      target = NewSection(loc, kind, name);
    }
  }
  UpdateHighWater(loc);
  // A section resumes at the highest location reached in it.
  loc.locationCounter = target->size;
  loc.currentSection = target;
  loc.absoluteMode = false;
  as.object.objectEnabled = true;
  // In pass 2 every selection starts a new load address, even a return to the
  // same place, so code after an AORG never lands at the absolute address.
  if (as.pass == 2) {
    FlushHeldByte(as.object, as.pass);
    as.object.loadAddressDue = true;
  }
}

}  // namespace zarn
