// Sections, the location counter and the origin handlers. Both passes run these
// routines; their diagnostics only count in pass 2, where recording is on.
#include "sections/sections.h"

#include <algorithm>

#include "sections/object_writer.h"
#include "sections/section_context.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"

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
  auto& list = loc.SectionList;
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

/// A held code byte goes out before the location jumps (pass 2 only).
void FlushHeldByte(SectionContext& as) {
  if (as.Pass == 2 && as.object.BytePending) FlushPendingByte(as.object);
}

void CheckTrailing(SectionContext& as) {
  if (as.scan.TokenKind != Token::kBlank)
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
}

}  // namespace

void SelectSection(SectionContext& as, const Name6& name, SectionKind kind) {
  LocationState& loc = as.loc;
  SectionRecord* target = nullptr;
  if (kind == SectionKind::kProgram) {
    target = ProgramSection(loc);
    if (target == nullptr) {
      target = NewSection(loc, SectionKind::kProgram, name);
      as.object.LoadAddressDue = true;
    }
  } else {
    if (kind == SectionKind::kCommon && name == kDataName) {
      kind = SectionKind::kData;
      RecordDiagnostic(as.diag, DiagnosticCode::kDsegAssumed);
    }
    for (auto& s : loc.SectionList) {
      if (s->kind == kind && (kind != SectionKind::kCommon || s->name == name)) {
        target = s.get();
        break;
      }
    }
    if (target == nullptr) {
      // Pass 1 has seen every section, so pass 2 should always find it.
      if (as.Pass == 2) RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
      target = NewSection(loc, kind, name);
    }
  }
  UpdateHighWater(loc);
  // A section resumes at the highest location reached in it.
  loc.LocationCounter = target->size;
  loc.CurrentSection = target;
  loc.AbsoluteMode = false;
  as.object.ObjectEnabled = true;
  // In pass 2 every selection starts a new load address, even a return to the
  // same place, so code after an AORG never lands at the absolute address.
  if (as.Pass == 2) {
    FlushHeldByte(as);
    as.object.LoadAddressDue = true;
  }
}

void AorgDirective(SectionContext& as) {
  LocationState& loc = as.loc;
  UpdateHighWater(loc);
  ExprResult value;
  if (as.scan.TokenKind == Token::kBlank) {
    // AORG alone continues after the highest absolute address used so far.
    value.Value = loc.AbsoluteHighWater;
  } else {
    EvaluateExpression(as, value);
  }
  if (value.Reloc != RelocKind::kAbsolute || !value.Known) {
    RecordDiagnostic(as.diag, DiagnosticCode::kAbsoluteValueRequired);
  } else {
    loc.LocationCounter = static_cast<std::uint16_t>(value.Value);
    loc.AbsoluteMode = true;
    FlushHeldByte(as);
    as.object.ObjectEnabled = true;
    as.object.LoadAddressDue = true;
  }
  CheckTrailing(as);
}

void RorgDirective(SectionContext& as) {
  LocationState& loc = as.loc;
  bool failed = false;
  if (as.scan.TokenKind == Token::kBlank) {
    UpdateHighWater(loc);
    loc.AbsoluteMode = false;
    if (loc.CurrentSection != nullptr) loc.LocationCounter = loc.CurrentSection->size;
  } else {
    ExprResult value;
    EvaluateExpression(as, value);
    const int currentId = loc.CurrentSection != nullptr ? loc.CurrentSection->id : -1;
    if (!value.Known || (value.Reloc == RelocKind::kRelocatable && value.Base != currentId)) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
      failed = true;
    } else {
      UpdateHighWater(loc);
      if (loc.AbsoluteMode) {
        loc.AbsoluteMode = false;
        // An absolute offset after AORG is an offset in the program section.
        if (value.Reloc == RelocKind::kAbsolute) loc.CurrentSection = ProgramSection(loc);
      }
      loc.LocationCounter = static_cast<std::uint16_t>(value.Value);
    }
  }
  CheckTrailing(as);
  if (!failed) {
    FlushHeldByte(as);
    as.object.ObjectEnabled = true;
    as.object.LoadAddressDue = true;
  }
}

void DorgDirective(SectionContext& as) {
  LocationState& loc = as.loc;
  if (as.scan.TokenKind == Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    return;
  }
  ExprResult value;
  EvaluateExpression(as, value);
  if (!value.Known || value.Reloc == RelocKind::kExternal) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
  } else {
    UpdateHighWater(loc);
    FlushHeldByte(as);
    loc.AbsoluteMode = value.Reloc == RelocKind::kAbsolute;
    loc.LocationCounter = static_cast<std::uint16_t>(value.Value);
    // A dummy origin assigns addresses but produces no code.
    as.object.ObjectEnabled = false;
    as.object.LoadAddressDue = false;
    if (value.Reloc == RelocKind::kRelocatable) {
      if (SectionRecord* s = FindSectionById(loc, value.Base)) loc.CurrentSection = s;
    }
  }
  CheckTrailing(as);
}

void OriginDirective(SectionContext& as, DirectiveCode code) {
  NextToken(as.scan, as.diag);
  if (code == DirectiveCode::kAORG) {
    AorgDirective(as);
  } else if (code == DirectiveCode::kRORG) {
    RorgDirective(as);
  } else {
    DorgDirective(as);
  }
}

}  // namespace zarn
