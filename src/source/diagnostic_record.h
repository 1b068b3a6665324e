// One diagnostic as the run knows it: what (severity, code, text), where (file, line,
// column range), about what (subject, the system's reason), the text of the statement
// and a chain of notes with places of their own. Every output form (listing, console,
// gnu, json, sarif, a language server) renders this record and derives nothing anew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/messages.h"

namespace zarn {

enum class Severity : std::uint8_t { kNote, kWarning, kError, kFatal };

/// A place in a file. Lines and columns are 1-based and count bytes; a column of 0
/// means that only the line is known, a line of 0 that only the file is, and an empty
/// file that the diagnostic is about the run itself (no place at all).
struct SourcePlace {
  std::string file;
  int line = 0;
  int column = 0;     // first column of the subject
  int endColumn = 0;  // one past the subject's last column; == column for an empty subject
};

/// A note attached to a diagnostic: a hint at the diagnostic's own place, or one
/// level of macro call at the call's place.
struct DiagnosticNote {
  std::string message;
  SourcePlace place;
};

struct DiagnosticRecord {
  Severity severity = Severity::kError;
  bool hasCode = false;  // false: a problem of the run, worded by the run itself
  DiagnosticCode code = DiagnosticCode::kCendAssumed;
  std::string message;     // the code's text without its padding, or the run's words
  std::string subject;     // what it is about, shown quoted; empty: nothing in particular
  std::string reason;      // the system's reason ("No such file or directory"); empty: none
  SourcePlace place;       // where the subject stands
  std::string sourceLine;  // the statement's text, for the source line and caret; may be empty
  std::vector<DiagnosticNote> notes;  // hints first, then macro calls innermost outward
};

/// The word of a severity as gnu tools print it: "note", "warning", "error", "fatal error".
std::string_view SeverityWord(Severity severity);

/// The severity of a diagnostic code: below 10 a warning, else an error.
inline Severity SeverityOf(DiagnosticCode code) {
  return IsWarning(code) ? Severity::kWarning : Severity::kError;
}

/// The message line without place and severity: "TEXT 'SUBJECT': REASON" (parts
/// that are empty left out).
std::string MessageWithSubject(const DiagnosticRecord& record);

}  // namespace zarn
