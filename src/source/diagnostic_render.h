// The text renderers of DiagnosticRecord: the gnu form of compilers (place, severity,
// message, then the source line with a caret under the subject), and the two
// machine-readable forms, a JSON array and a SARIF 2.1.0 log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/diagnostic_record.h"

namespace zarn {

struct GnuStyle {
  bool sourceLine = true;  // the statement and a caret under each warning and error
  bool colour = false;     // ANSI colours as compilers use them on a terminal
};

/// "FILE:LINE:COL: error: TEXT 'SUBJECT': REASON" (the place "zarnasm: " for a
/// record without a file), the source line and caret, then one line per note; every
/// line ends with a line end.
std::string RenderGnu(const DiagnosticRecord& record, const GnuStyle& style,
                      std::string_view program);

/// The records as a JSON array, one object per record (see docs/diagnostics.md).
std::string RenderJson(const std::vector<DiagnosticRecord>& records);

/// The records as a SARIF 2.1.0 log of one run of `tool` (version `version`), with
/// one rule per diagnostic code.
std::string RenderSarif(const std::vector<DiagnosticRecord>& records, std::string_view tool,
                        std::string_view version);

}  // namespace zarn
