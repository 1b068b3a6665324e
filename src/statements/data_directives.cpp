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

// Evaluates the size with the scanner on the first operand token. A BES block moves the counter
// here, so a label handled afterwards gets the address past the block; a BSS size waits in
// statementSize and the counter still points at the first byte.
void ReservePass1(const RoomParts& as, DirectiveCode code) {
  const bool labelAfterBlock = code == DirectiveCode::kBES;
  NextToken(as.scan, as.diag);
  ExprResult value;
  EvaluateExpression(as.expression, value);
  // The sum is formed wider than the 16-bit counter, so an oversized block is seen instead of
  // wrapping: from 65530 a size of 5 ends at 65535 and is accepted, while 6 is refused. A refused
  // or zero size changes neither the counter nor statementSize.
  const long end = static_cast<long>(as.loc.locationCounter) + value.value;
  if (value.reloc != RelocKind::kAbsolute || !value.known || value.value <= 0 || end > 65535)
    return;
  if (labelAfterBlock) {
    as.loc.locationCounter = static_cast<std::uint16_t>(end);
  } else {
    as.loc.statementSize = value.value;
  }
}

// BSS (the label addresses the first byte) and BES (the byte after the block).
void ReservePass2(const PlacedParts& as, DirectiveCode code) {
  const bool labelLast = code == DirectiveCode::kBES;
  LocationState& loc = as.loc;
  ExprResult& size = as.pass2.lineValue;
  NextToken(as.scan, as.diag);
  EvaluateExpression(as.expression, size);
  CheckFieldEnd(as.scan, as.diag);
  // Zero passes here without a diagnostic although pass 1 returns early on it; both ways the
  // counter stays put, so the passes agree on later addresses.
  const bool accepted = size.reloc == RelocKind::kAbsolute && size.known && size.value >= 0 &&
                        std::int64_t{loc.locationCounter} + size.value <= 65535;
  if (!accepted) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    return;
  }
  const auto n = static_cast<std::uint16_t>(size.value);
  // The label check and the listing line both sit between the two possible advances, because both
  // work from the current counter. With the counter at 100 and a size of 16, a BES label is
  // checked at 116 and a BSS label at 100.
  if (labelLast) AdvanceLocation(loc, n);
  if (as.scan.hasLabel) CheckLabelPass2(as.label);
  ListOwnLine(as.listed, as.pass2, LineColumns::kLocation, size);
  if (!labelLast) AdvanceLocation(loc, n);
  // A block leaves a gap in the object, so the held byte must go out first and the next data needs
  // a fresh load address, which DataPass2 writes when it finds loadAddressDue set. An empty block
  // leaves no gap.
  if (n != 0) {
    FlushPendingByte(as.object);
    as.object.loadAddressDue = true;
  }
}

// Counts operands by their commas without evaluating them. For DATA, "1,,3" is three items and six
// bytes, the same number of values that ReadDataList collects in pass 2.
void DataPass1(const RoomParts& as, DirectiveCode code) {
  const int width = code == DirectiveCode::kDATA ? 2 : 1;
  int items = 0;
  do {
    NextToken(as.scan, as.diag);
    ++items;
    while (as.scan.tokenKind != Token::kComma && as.scan.tokenKind != Token::kBlank)
      NextToken(as.scan, as.diag);
  } while (as.scan.tokenKind == Token::kComma);
  as.loc.statementSize = items * width;
}

// A doubled quote is one character and the end of the line also ends the string.
void TextPass1(const RoomParts& as) {
  Scanner& scan = as.scan;
  // Each blank inside the quotes takes a byte, so collapsing must be off before the first
  // character is read, and on again before ordinary token scanning resumes.
  scan.collapseBlanks = false;
  int count = 0;
  // The minus sign takes no room; in pass 2 it only alters the last character.
  if (scan.currentChar == '-') NextChar(scan);
  if (scan.currentChar == '\'') {
    NextChar(scan);
    while (scan.charClass != CharKind::kEndOfLine) {
      if (scan.currentChar == '\'') {
        // The character after a quote decides: another quote is counted once, anything else closes
        // the string. 'IT''S' therefore counts 4.
        NextChar(scan);
        if (scan.currentChar != '\'' || scan.charClass == CharKind::kEndOfLine) break;
      }
      ++count;
      NextChar(scan);
    }
  }
  scan.collapseBlanks = true;
  as.loc.statementSize = count;
}

namespace {

/// One value of a BYTE or DATA list; the scanner ends on a comma or a blank token. A comma
/// where a value should stand is an empty operand, like the end of the field.
ExprResult ReadDataValue(const RoomParts& as, bool isByte) {
  Scanner& scan = as.scan;
  ExprResult r;
  NextToken(scan, as.diag);
  if (scan.tokenKind == Token::kBlank || scan.tokenKind == Token::kComma) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOperandMissing);
    // The caller still stores this default result, so an empty operand keeps the room pass 1
    // counted for it.
    return r;
  }
  EvaluateExpression(as.expression, r);
  if (isByte) {
    if (r.reloc != RelocKind::kAbsolute) {
      RecordDiagnostic(as.diag, DiagnosticCode::kAbsoluteValueRequired);
      // Only the relocation is dropped; the value stays and is later cut to its low eight bits, so
      // 0x1234 is emitted as 0x34.
      r.reloc = RelocKind::kAbsolute;
    } else if (r.value < -128 || r.value > 255) {
      RecordDiagnostic(as.diag, DiagnosticCode::kByteValueTruncated);
      // An out-of-range byte becomes zero, not its low eight bits: 300 gives 0 rather than 44.
      r.value = 0;
    }
  } else if (r.value < -32768 || r.value > 65535) {
    RecordDiagnostic(as.diag, DiagnosticCode::kValueTruncated);
  }
  SkipToFieldEnd(scan, as.diag);
  return r;
}

void ReadDataList(const RoomParts& as, bool isByte, std::vector<ExprResult>& values) {
  do {
    values.push_back(ReadDataValue(as, isByte));
  } while (as.scan.tokenKind == Token::kComma);
  CheckFieldEnd(as.scan, as.diag);
}

ExprResult ByteValue(std::uint8_t b) {
  ExprResult r;
  r.value = b;
  return r;
}

/// The string of a TEXT statement, read at currentChar with every blank counted, one
/// byte value per character appended to `text`.
void ReadTextString(const RoomParts& as, std::vector<ExprResult>& text) {
  Scanner& scan = as.scan;
  scan.collapseBlanks = false;
  bool negated = false;
  if (scan.currentChar == '-') {
    negated = true;
    NextChar(scan);
  }
  if (scan.currentChar == '\'') {
    NextChar(scan);
    for (;;) {
      if (scan.charClass == CharKind::kEndOfLine) {
        RecordDiagnostic(as.diag, DiagnosticCode::kCloseQuoteMissing);
        break;
      }
      if (scan.currentChar == '\'') {
        NextChar(scan);
        // Two quotes in a row stand for one quote character.
        if (scan.currentChar != '\'' || scan.charClass == CharKind::kEndOfLine) break;
      }
      // The cast keeps character codes above 127 positive, in the range 128 to 255.
      text.push_back(ByteValue(static_cast<std::uint8_t>(scan.currentChar)));
      NextChar(scan);
      if (static_cast<int>(text.size()) == kTextLimit) {
        RecordDiagnostic(as.diag, DiagnosticCode::kStringTooLong);
        break;
      }
    }
    if (!IsBlankOrTab(scan.currentChar))
      RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
    if (text.empty()) RecordDiagnostic(as.diag, DiagnosticCode::kNullString);
  } else {
    RecordDiagnostic(as.diag, IsBlankOrTab(scan.currentChar) ? DiagnosticCode::kOpenQuoteMissing
                                                             : DiagnosticCode::kStringRequired);
  }
  scan.collapseBlanks = true;
  // Negates the last character in eight bits: -'AB' gives 0x41 and 0xBE, since 256 - 66 is 190.
  // The mask turns the 256 that a zero code would give back into 0.
  if (negated && !text.empty()) text.back().value = (256 - text.back().value) & 0xFF;
}

}  // namespace

void DataPass2(const PlacedParts& as, DirectiveCode code) {
  LocationState& loc = as.loc;
  ObjectWriter& ow = as.object;
  // The load address has to precede the values it places, so this comes before anything is
  // emitted.
  if (ow.objectEnabled && ow.loadAddressDue) WriteLoadAddress(as.object, as.loc);
  if (as.scan.hasLabel) CheckLabelPass2(as.label);
  const std::uint16_t start = loc.locationCounter;

  std::vector<ExprResult>& values = as.pass2.dataValues;
  values.clear();
  int step = 1;  // locations per value
  if (code == DirectiveCode::kDATA) {
    step = 2;
    // A byte held from an earlier statement must reach the object before the first word.
    FlushPendingByte(as.object);
    ReadDataList(as, false, values);
    for (const ExprResult& v : values) {
      if (ow.objectEnabled) EmitCodeWord(as.object, as.loc, v);
    }
  } else {
    if (code == DirectiveCode::kBYTE) {
      ReadDataList(as, true, values);
    } else {
      ReadTextString(as, values);
    }
    for (const ExprResult& v : values) {
      if (ow.objectEnabled) EmitCodeByte(as.object, static_cast<std::uint8_t>(v.value));
    }
  }
  // Computed from the saved start, so the counter moves by the same amount whether or not the
  // object is enabled. DirectivePass2 takes this difference as the emitted size.
  const auto end = static_cast<std::uint16_t>(start + step * values.size());
  loc.locationCounter = end;

  if (ListingCondition(as.diag, as.pass2) && !NothingToList(as.listing, as.diag)) {
    const bool* options = as.module.optionFlags;
    // The counter is rewound so that each listed value shows its own address, then set to the end
    // again after the loop.
    loc.locationCounter = start;
    const LineColumns kind = code == DirectiveCode::kDATA ? LineColumns::kWord : LineColumns::kByte;
    const bool firstOnly = (code == DirectiveCode::kBYTE && options[kOptB]) ||
                           (code == DirectiveCode::kDATA && options[kOptD]) ||
                           (code == DirectiveCode::kTEXT && options[kOptT]);
    // A TEXT statement lists its source line alone, then one line per character.
    const bool sourceAlone = code == DirectiveCode::kTEXT;
    if (firstOnly) {
      // Only TEXT can get here without values, as ReadDataList stores at least one.
      if (values.empty()) {
        ListLine(as.listed, true, LineColumns::kBlank, as.pass2.lineValue);
      } else {
        ListLine(as.listed, true, kind, values.front());
      }
    } else {
      if (sourceAlone) ListLine(as.listed, true, LineColumns::kBlank, as.pass2.lineValue);
      for (std::size_t i = 0; i < values.size(); ++i) {
        ListLine(as.listed, !sourceAlone && i == 0, kind, values[i]);
        AdvanceLocation(loc, step);
      }
    }
    loc.locationCounter = end;
    if (as.diag.diagnosticCount > 0) ListDiagnostics(as.listed);
  }
  as.pass2.listThisLine = false;
}

}  // namespace zarn
