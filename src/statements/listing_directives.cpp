// The listing directives of both passes.
#include "statements/listing_directives.h"

#include <cstring>

#include "services/text.h"
#include "statements/field_end.h"

namespace zarn {

void ParseOptions(OptionParts p) {
  bool* flags = p.module.optionFlags;
  while (true) {
    NextToken(p.scan, p.diag);
    if (p.scan.tokenKind != Token::kName) break;
    switch (p.scan.tokenName[0]) {
      case 'N':
        flags[kOptN] = true;
        break;
      case 'S':
        flags[kOptS] = true;
        break;
      case 'X':
        flags[kOptX] = true;
        break;
      case 'B':
        flags[kOptB] = true;
        break;
      case 'D':
        flags[kOptD] = true;
        break;
      case 'T':
        flags[kOptT] = true;
        break;
      case 'F':
        flags[kOptB] = flags[kOptD] = flags[kOptT] = false;
        break;
      default:
        break;  // pass 2 reports the unknown option
    }
    NextToken(p.scan, p.diag);
    if (p.scan.tokenKind != Token::kComma) break;
  }
}

void OptionPass2(ListingControlParts p) {
  Scanner& scan = p.scan;
  do {
    NextToken(scan, p.diag);
    if (scan.tokenKind != Token::kName) {
      RecordDiagnostic(p.diag, DiagnosticCode::kSymbolRequired);
    } else {
      if (std::strchr("BDFNSTX", scan.tokenName[0]) == nullptr)
        RecordDiagnostic(p.diag, DiagnosticCode::kInvalidOption);
      NextToken(scan, p.diag);
    }
  } while (scan.tokenKind == Token::kComma);
  CheckFieldEnd(scan, p.diag);
  p.pass2.lineKind = LineColumns::kBlank;
}

void TitlePass2(ListingControlParts p) {
  p.pass2.listThisLine = false;
  char title[50];
  ReadQuotedString(p.scan, p.diag, title, 50);
  std::memcpy(p.listing.pageTitle, title, sizeof title);
  if (p.diag.diagnosticCount == 0 && !IsBlankOrTab(p.scan.currentChar)) {
    RecordDiagnostic(p.diag, DiagnosticCode::kTrailingOperands);
  }
}

void ListOnPass2(ListingControlParts p) {
  if (!p.module.optionFlags[kOptN]) p.pass2.listingOn = true;
  p.pass2.listThisLine = false;
}

void ListOffPass2(ListingControlParts p) {
  p.pass2.listingOn = false;
  p.pass2.listThisLine = false;
}

void PagePass2(ListingControlParts p) {
  p.pass2.listThisLine = false;
  p.listing.pageLineCount = 100;
}

}  // namespace zarn
