// The data and reservation directives of both passes. Pass 1 only counts the room a
// statement takes (its checks are silent); pass 2 reads the values, reports, writes
// the object and lists.
#include "statements/data_directives.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sections/object_writer.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "statements/field_end.h"
#include "statements/labels.h"
#include "statements/own_line.h"

namespace zarn {

void ReservePass1(const RoomParts& as, DirectiveCode code) {
  const bool labelAfterBlock = code == DirectiveCode::kBES;
  NextToken(as.scan, as.diag);
  ExprResult value;
  EvaluateExpression(as.expression, value);
  const long end = static_cast<long>(as.loc.LocationCounter) + value.Value;
  if (value.Reloc != RelocKind::kAbsolute || !value.Known || value.Value <= 0 || end > 65535)
    return;
  if (labelAfterBlock) {
    as.loc.LocationCounter = static_cast<std::uint16_t>(end);
  } else {
    as.loc.StatementSize = value.Value;
  }
}

// BSS (the label addresses the first byte) and BES (the byte after the block).
void ReservePass2(const PlacedParts& as, DirectiveCode code) {
  const bool labelLast = code == DirectiveCode::kBES;
  LocationState& loc = as.loc;
  ExprResult& size = as.pass2.LineValue;
  NextToken(as.scan, as.diag);
  EvaluateExpression(as.expression, size);
  CheckFieldEnd(as.scan, as.diag);
  const bool accepted = size.Reloc == RelocKind::kAbsolute && size.Known && size.Value >= 0 &&
                        std::int64_t{loc.LocationCounter} + size.Value <= 65535;
  if (!accepted) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    return;
  }
  const auto n = static_cast<std::uint16_t>(size.Value);
  if (labelLast) AdvanceLocation(loc, n);
  if (as.scan.HasLabel) CheckLabelPass2(as.label);
  ListOwnLine(as.listed, as.pass2, LineColumns::kLocation, size);
  if (!labelLast) AdvanceLocation(loc, n);
  if (n != 0) {
    FlushPendingByte(as.object);
    as.object.LoadAddressDue = true;
  }
}

void DataPass1(const RoomParts& as, DirectiveCode code) {
  const int width = code == DirectiveCode::kDATA ? 2 : 1;
  int items = 0;
  do {
    NextToken(as.scan, as.diag);
    ++items;
    while (as.scan.TokenKind != Token::kComma && as.scan.TokenKind != Token::kBlank)
      NextToken(as.scan, as.diag);
  } while (as.scan.TokenKind == Token::kComma);
  as.loc.StatementSize = items * width;
}

// A doubled quote is one character and the end of the line also ends the string.
void TextPass1(const RoomParts& as) {
  Scanner& scan = as.scan;
  scan.CollapseBlanks = false;
  int count = 0;
  if (scan.CurrentChar == '-') NextChar(scan);
  if (scan.CurrentChar == '\'') {
    NextChar(scan);
    while (scan.CharClass != CharKind::kEndOfLine) {
      if (scan.CurrentChar == '\'') {
        NextChar(scan);
        if (scan.CurrentChar != '\'' || scan.CharClass == CharKind::kEndOfLine) break;
      }
      ++count;
      NextChar(scan);
    }
  }
  scan.CollapseBlanks = true;
  as.loc.StatementSize = count;
}

namespace {

/// One value of a BYTE or DATA list; the scanner ends on a comma or a blank token. A comma
/// where a value should stand is an empty operand, like the end of the field.
ExprResult ReadDataValue(const RoomParts& as, bool isByte) {
  Scanner& scan = as.scan;
  ExprResult r;
  NextToken(scan, as.diag);
  if (scan.TokenKind == Token::kBlank || scan.TokenKind == Token::kComma) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOperandMissing);
    return r;
  }
  EvaluateExpression(as.expression, r);
  if (isByte) {
    if (r.Reloc != RelocKind::kAbsolute) {
      RecordDiagnostic(as.diag, DiagnosticCode::kAbsoluteValueRequired);
      r.Reloc = RelocKind::kAbsolute;
    } else if (r.Value < -128 || r.Value > 255) {
      RecordDiagnostic(as.diag, DiagnosticCode::kByteValueTruncated);
      r.Value = 0;
    }
  } else if (r.Value < -32768 || r.Value > 65535) {
    RecordDiagnostic(as.diag, DiagnosticCode::kValueTruncated);
  }
  SkipToFieldEnd(scan, as.diag);
  return r;
}

void ReadDataList(const RoomParts& as, bool isByte, std::vector<ExprResult>& values) {
  do {
    values.push_back(ReadDataValue(as, isByte));
  } while (as.scan.TokenKind == Token::kComma);
  CheckFieldEnd(as.scan, as.diag);
}

ExprResult ByteValue(std::uint8_t b) {
  ExprResult r;
  r.Value = b;
  return r;
}

/// The string of a TEXT statement, read at CurrentChar with every blank counted, one
/// byte value per character appended to `text`.
void ReadTextString(const RoomParts& as, std::vector<ExprResult>& text) {
  Scanner& scan = as.scan;
  scan.CollapseBlanks = false;
  bool negated = false;
  if (scan.CurrentChar == '-') {
    negated = true;
    NextChar(scan);
  }
  if (scan.CurrentChar == '\'') {
    NextChar(scan);
    for (;;) {
      if (scan.CharClass == CharKind::kEndOfLine) {
        RecordDiagnostic(as.diag, DiagnosticCode::kCloseQuoteMissing);
        break;
      }
      if (scan.CurrentChar == '\'') {
        NextChar(scan);
        // Two quotes in a row stand for one quote character.
        if (scan.CurrentChar != '\'' || scan.CharClass == CharKind::kEndOfLine) break;
      }
      text.push_back(ByteValue(static_cast<std::uint8_t>(scan.CurrentChar)));
      NextChar(scan);
      if (static_cast<int>(text.size()) == kTextLimit) {
        RecordDiagnostic(as.diag, DiagnosticCode::kStringTooLong);
        break;
      }
    }
    if (!IsBlankOrTab(scan.CurrentChar))
      RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
    if (text.empty()) RecordDiagnostic(as.diag, DiagnosticCode::kNullString);
  } else {
    RecordDiagnostic(as.diag, IsBlankOrTab(scan.CurrentChar) ? DiagnosticCode::kOpenQuoteMissing
                                                             : DiagnosticCode::kStringRequired);
  }
  scan.CollapseBlanks = true;
  if (negated && !text.empty()) text.back().Value = (256 - text.back().Value) & 0xFF;
}

}  // namespace

void DataPass2(const PlacedParts& as, DirectiveCode code) {
  LocationState& loc = as.loc;
  ObjectWriter& ow = as.object;
  if (ow.ObjectEnabled && ow.LoadAddressDue) WriteLoadAddress(as.object, as.loc);
  if (as.scan.HasLabel) CheckLabelPass2(as.label);
  const std::uint16_t start = loc.LocationCounter;

  std::vector<ExprResult>& values = as.pass2.DataValues;
  values.clear();
  int step = 1;  // locations per value
  if (code == DirectiveCode::kDATA) {
    step = 2;
    FlushPendingByte(as.object);
    ReadDataList(as, false, values);
    for (const ExprResult& v : values) {
      if (ow.ObjectEnabled) EmitCodeWord(as.object, as.loc, v);
    }
  } else {
    if (code == DirectiveCode::kBYTE) {
      ReadDataList(as, true, values);
    } else {
      ReadTextString(as, values);
    }
    for (const ExprResult& v : values) {
      if (ow.ObjectEnabled) EmitCodeByte(as.object, static_cast<std::uint8_t>(v.Value));
    }
  }
  const auto end = static_cast<std::uint16_t>(start + step * values.size());
  loc.LocationCounter = end;

  if (ListingCondition(as.diag, as.pass2) && !NothingToList(as.listing, as.diag)) {
    const bool* options = as.module.OptionFlags;
    loc.LocationCounter = start;
    const LineColumns kind = code == DirectiveCode::kDATA ? LineColumns::kWord : LineColumns::kByte;
    const bool firstOnly = (code == DirectiveCode::kBYTE && options[kOptB]) ||
                           (code == DirectiveCode::kDATA && options[kOptD]) ||
                           (code == DirectiveCode::kTEXT && options[kOptT]);
    // A TEXT statement lists its source line alone, then one line per character.
    const bool sourceAlone = code == DirectiveCode::kTEXT;
    if (firstOnly) {
      if (values.empty()) {
        ListLine(as.listed, true, LineColumns::kBlank, as.pass2.LineValue);
      } else {
        ListLine(as.listed, true, kind, values.front());
      }
    } else {
      if (sourceAlone) ListLine(as.listed, true, LineColumns::kBlank, as.pass2.LineValue);
      for (std::size_t i = 0; i < values.size(); ++i) {
        ListLine(as.listed, !sourceAlone && i == 0, kind, values[i]);
        AdvanceLocation(loc, step);
      }
    }
    loc.LocationCounter = end;
    if (as.diag.DiagnosticCount > 0) ListDiagnostics(as.listed);
  }
  as.pass2.ListThisLine = false;
}

}  // namespace zarn
