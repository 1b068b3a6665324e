// The section and origin directives of both passes. The origins run the same code in
// both passes; their diagnostics only count in pass 2, where recording is on.
#include "statements/section_directives.h"

#include "services/text.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "statements/field_end.h"
#include "statements/labels.h"
#include "statements/own_line.h"

namespace zarn {

namespace {

const Name6 kBlankCommonName = MakeName6("$BLANK");

}  // namespace

void AorgDirective(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  UpdateHighWater(loc);
  ExprResult value;
  if (as.scan.tokenKind == Token::kBlank) {
    // AORG alone continues after the highest absolute address used so far.
    value.value = loc.absoluteHighWater;
  } else {
    EvaluateExpression(as.expression, value);
  }
  if (value.reloc != RelocKind::kAbsolute || !value.known) {
    RecordDiagnostic(as.diag, DiagnosticCode::kAbsoluteValueRequired);
  } else {
    loc.locationCounter = static_cast<std::uint16_t>(value.value);
    loc.absoluteMode = true;
    FlushHeldByte(as.object, as.pass);
    as.object.objectEnabled = true;
    as.object.loadAddressDue = true;
  }
  CheckFieldEnd(as.scan, as.diag);
}

void RorgDirective(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  bool failed = false;
  if (as.scan.tokenKind == Token::kBlank) {
    UpdateHighWater(loc);
    loc.absoluteMode = false;
    if (loc.currentSection != nullptr) loc.locationCounter = loc.currentSection->size;
  } else {
    ExprResult value;
    EvaluateExpression(as.expression, value);
    const int currentId = loc.currentSection != nullptr ? loc.currentSection->id : -1;
    if (!value.known || (value.reloc == RelocKind::kRelocatable && value.base != currentId)) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
      failed = true;
    } else {
      UpdateHighWater(loc);
      if (loc.absoluteMode) {
        loc.absoluteMode = false;
        // An absolute offset after AORG is an offset in the program section.
        if (value.reloc == RelocKind::kAbsolute) loc.currentSection = ProgramSection(loc);
      }
      loc.locationCounter = static_cast<std::uint16_t>(value.value);
    }
  }
  CheckFieldEnd(as.scan, as.diag);
  if (!failed) {
    FlushHeldByte(as.object, as.pass);
    as.object.objectEnabled = true;
    as.object.loadAddressDue = true;
  }
}

void DorgDirective(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  if (as.scan.tokenKind == Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    return;
  }
  ExprResult value;
  EvaluateExpression(as.expression, value);
  if (!value.known || value.reloc == RelocKind::kExternal) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
  } else {
    UpdateHighWater(loc);
    FlushHeldByte(as.object, as.pass);
    loc.absoluteMode = value.reloc == RelocKind::kAbsolute;
    loc.locationCounter = static_cast<std::uint16_t>(value.value);
    // A dummy origin assigns addresses but produces no code.
    as.object.objectEnabled = false;
    as.object.loadAddressDue = false;
    if (value.reloc == RelocKind::kRelocatable) {
      if (SectionRecord* s = FindSectionById(loc, value.base)) loc.currentSection = s;
    }
  }
  CheckFieldEnd(as.scan, as.diag);
}

void OriginDirective(const SectionDirectiveParts& as, DirectiveCode code) {
  NextToken(as.scan, as.diag);
  if (code == DirectiveCode::kAORG) {
    AorgDirective(as);
  } else if (code == DirectiveCode::kRORG) {
    RorgDirective(as);
  } else {
    DorgDirective(as);
  }
}

void EvenPass1(const SectionDirectiveParts& as) {
  if (as.loc.locationCounter & 1) ++as.loc.locationCounter;
}

// A loader places each byte right after the one before, so the counter and the
// object must never part: a held byte at an odd counter is completed with a zero,
// a held byte at an even counter (code begun at an odd address) goes out alone.
void EvenPass2(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  if (loc.locationCounter & 1) {
    AdvanceLocation(loc, 1);
    if (as.object.bytePending) {
      PadPendingByte(as.object, as.pass);
    } else {
      as.object.loadAddressDue = true;
    }
  } else {
    FlushPendingByte(as.object);
  }
}

void SegmentDirective(const SectionDirectiveParts& as, DirectiveCode code) {
  if (code != DirectiveCode::kCSEG) {
    SelectSection(as, kBlankName6,
                  code == DirectiveCode::kDSEG ? SectionKind::kData : SectionKind::kProgram);
    return;
  }
  Scanner& scan = as.scan;
  Name6 name = kBlankCommonName;
  if (scan.currentChar == '\'') {
    ReadQuotedString(scan, as.diag, name.data(), static_cast<int>(name.size()));
  } else if (!IsBlankOrTab(scan.currentChar)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kStringRequired);
  }
  SelectSection(as, name, SectionKind::kCommon);
  if (!IsBlankOrTab(scan.currentChar)) RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
}

void SectionEndPass1(const SectionEndParts& as) {
  // The label belongs to the section being closed.
  DefineLabel(as.label);
  SelectSection(as, kBlankName6, SectionKind::kProgram);
}

void SectionEndPass2(const SectionEndCheckParts& as, DirectiveCode code) {
  LocationState& loc = as.loc;
  if (loc.absoluteMode) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidAbsoluteDirective);
  } else {
    switch (loc.currentSection->kind) {
      case SectionKind::kProgram:
        if (code != DirectiveCode::kPEND) RecordDiagnostic(as.diag, DiagnosticCode::kPendAssumed);
        break;
      case SectionKind::kData:
        if (code != DirectiveCode::kDEND) RecordDiagnostic(as.diag, DiagnosticCode::kDendAssumed);
        break;
      case SectionKind::kCommon:
        if (code != DirectiveCode::kCEND) RecordDiagnostic(as.diag, DiagnosticCode::kCendAssumed);
        break;
    }
  }
  // The label and the line show the location reached in the section being ended.
  if (as.scan.hasLabel) CheckLabelPass2(as.label);
  ListOwnLine(as.listed, as.pass2, LineColumns::kLocation, as.pass2.lineValue);
  SelectSection(as, kBlankName6, SectionKind::kProgram);
}

}  // namespace zarn
