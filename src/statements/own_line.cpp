// Pass 2's listing of a directive's own line.
#include "statements/own_line.h"

namespace zarn {

void ListOwnLine(const ListingParts& as, Pass2State& p, LineColumns kind, const ExprResult& value) {
  if (ListingCondition(as.diag, p)) {
    ListLine(as, true, kind, value);
    if (as.diag.diagnosticCount > 0) ListDiagnostics(as);
  }
  p.listThisLine = false;
}

}  // namespace zarn
