// The gnu form of a diagnostic record, with the source line and caret compilers show.
#include "source/diagnostic_render.h"

#include <algorithm>
#include <string>

#include "source/diagnostic_record.h"

namespace zarn {

namespace {

// The colours compilers use: the place and quoted text bold, each severity its own.
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kMagenta = "\x1b[1;35m";
constexpr std::string_view kCyan = "\x1b[1;36m";
constexpr std::string_view kGreen = "\x1b[1;32m";

std::string_view SeverityColour(Severity severity) {
  switch (severity) {
    case Severity::kNote:
      return kCyan;
    case Severity::kWarning:
      return kMagenta;
    case Severity::kError:
    case Severity::kFatal:
      break;
  }
  return kRed;
}

/// `text` between `colour` and a reset when colours are on.
void Coloured(std::string& out, bool on, std::string_view colour, std::string_view text) {
  if (on) out += colour;
  out += text;
  if (on) out += kReset;
}

/// "FILE:LINE:COL: " (the parts known), or "PROGRAM: " without a file.
void PutPlace(std::string& out, const SourcePlace& place, const GnuStyle& style,
              std::string_view program) {
  std::string text;
  if (place.file.empty()) {
    text = program;
  } else {
    text = place.file;
    if (place.line > 0) {
      text += ':' + std::to_string(place.line);
      if (place.column > 0) text += ':' + std::to_string(place.column);
    }
  }
  text += ':';
  Coloured(out, style.colour, kBold, text);
  out += ' ';
}

void PutSeverity(std::string& out, Severity severity, const GnuStyle& style) {
  std::string word(SeverityWord(severity));
  word += ':';
  Coloured(out, style.colour, SeverityColour(severity), word);
  out += ' ';
}

/// The statement under its line number, then the caret line: a '^' under the
/// subject's first column and a '~' under each further one. A tab before the caret
/// is copied, so that the caret stands under its column in any tab setting.
void PutSourceLine(std::string& out, const DiagnosticRecord& record, const GnuStyle& style) {
  const SourcePlace& place = record.place;
  std::string_view text = record.sourceLine;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::string number = std::to_string(place.line);
  const std::size_t width = std::max<std::size_t>(5, number.size());
  out.append(width - number.size(), ' ');
  out += number;
  out += " | ";
  out += text;
  out += '\n';
  out.append(width + 1, ' ');
  out += '|';
  if (place.column > 0) {
    out += ' ';
    const auto at = static_cast<std::size_t>(place.column - 1);
    for (std::size_t i = 0; i < at; ++i) out += i < text.size() && text[i] == '\t' ? '\t' : ' ';
    std::string caret = "^";
    const int span = place.endColumn - place.column;
    if (span > 1) caret.append(static_cast<std::size_t>(span - 1), '~');
    Coloured(out, style.colour, kGreen, caret);
  }
  out += '\n';
}

}  // namespace

std::string_view SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
      break;
    case Severity::kFatal:
      return "fatal error";
  }
  return "error";
}

std::string MessageWithSubject(const DiagnosticRecord& record) {
  std::string text = record.message;
  if (!record.subject.empty()) text += " '" + record.subject + "'";
  if (!record.reason.empty()) text += ": " + record.reason;
  return text;
}

std::string RenderGnu(const DiagnosticRecord& record, const GnuStyle& style,
                      std::string_view program) {
  std::string out;
  PutPlace(out, record.place, style, program);
  PutSeverity(out, record.severity, style);
  out += record.message;
  if (!record.subject.empty()) {
    out += ' ';
    Coloured(out, style.colour, kBold, "'" + record.subject + "'");
  }
  if (!record.reason.empty()) out += ": " + record.reason;
  out += '\n';
  if (style.sourceLine && record.place.line > 0 && record.place.column > 0) {
    PutSourceLine(out, record, style);
  }
  for (const DiagnosticNote& note : record.notes) {
    PutPlace(out, note.place, style, program);
    PutSeverity(out, Severity::kNote, style);
    out += note.message;
    out += '\n';
  }
  return out;
}

}  // namespace zarn
