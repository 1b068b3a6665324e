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
  if (as.scan.TokenKind == Token::kBlank) {
    // AORG alone continues after the highest absolute address used so far.
    value.Value = loc.AbsoluteHighWater;
  } else {
    EvaluateExpression(as.expression, value);
  }
  if (value.Reloc != RelocKind::kAbsolute || !value.Known) {
    RecordDiagnostic(as.diag, DiagnosticCode::kAbsoluteValueRequired);
  } else {
    loc.LocationCounter = static_cast<std::uint16_t>(value.Value);
    loc.AbsoluteMode = true;
    FlushHeldByte(as.object, as.Pass);
    as.object.ObjectEnabled = true;
    as.object.LoadAddressDue = true;
  }
  CheckFieldEnd(as.scan, as.diag);
}

void RorgDirective(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  bool failed = false;
  if (as.scan.TokenKind == Token::kBlank) {
    UpdateHighWater(loc);
    loc.AbsoluteMode = false;
    if (loc.CurrentSection != nullptr) loc.LocationCounter = loc.CurrentSection->size;
  } else {
    ExprResult value;
    EvaluateExpression(as.expression, value);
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
  CheckFieldEnd(as.scan, as.diag);
  if (!failed) {
    FlushHeldByte(as.object, as.Pass);
    as.object.ObjectEnabled = true;
    as.object.LoadAddressDue = true;
  }
}

void DorgDirective(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  if (as.scan.TokenKind == Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    return;
  }
  ExprResult value;
  EvaluateExpression(as.expression, value);
  if (!value.Known || value.Reloc == RelocKind::kExternal) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
  } else {
    UpdateHighWater(loc);
    FlushHeldByte(as.object, as.Pass);
    loc.AbsoluteMode = value.Reloc == RelocKind::kAbsolute;
    loc.LocationCounter = static_cast<std::uint16_t>(value.Value);
    // A dummy origin assigns addresses but produces no code.
    as.object.ObjectEnabled = false;
    as.object.LoadAddressDue = false;
    if (value.Reloc == RelocKind::kRelocatable) {
      if (SectionRecord* s = FindSectionById(loc, value.Base)) loc.CurrentSection = s;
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
  if (as.loc.LocationCounter & 1) ++as.loc.LocationCounter;
}

// A loader places each byte right after the one before, so the counter and the
// object must never part: a held byte at an odd counter is completed with a zero,
// a held byte at an even counter (code begun at an odd address) goes out alone.
void EvenPass2(const SectionDirectiveParts& as) {
  LocationState& loc = as.loc;
  if (loc.LocationCounter & 1) {
    AdvanceLocation(loc, 1);
    if (as.object.BytePending) {
      PadPendingByte(as.object, as.Pass);
    } else {
      as.object.LoadAddressDue = true;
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
  if (scan.CurrentChar == '\'') {
    ReadQuotedString(scan, as.diag, name.data(), static_cast<int>(name.size()));
  } else if (!IsBlankOrTab(scan.CurrentChar)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kStringRequired);
  }
  SelectSection(as, name, SectionKind::kCommon);
  if (!IsBlankOrTab(scan.CurrentChar)) RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
}

void SectionEndPass1(const SectionEndParts& as) {
  // The label belongs to the section being closed.
  DefineLabel(as.label);
  SelectSection(as, kBlankName6, SectionKind::kProgram);
}

void SectionEndPass2(const SectionEndCheckParts& as, DirectiveCode code) {
  LocationState& loc = as.loc;
  if (loc.AbsoluteMode) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidAbsoluteDirective);
  } else {
    switch (loc.CurrentSection->kind) {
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
  if (as.scan.HasLabel) CheckLabelPass2(as.label);
  ListOwnLine(as.listed, as.pass2, LineColumns::kLocation, as.pass2.LineValue);
  SelectSection(as, kBlankName6, SectionKind::kProgram);
}

}  // namespace zarn
