// The machine-readable renderers of DiagnosticRecord: a JSON array and a SARIF 2.1.0
// log. Both give the same fields of the same records as the gnu form.
#include <nlohmann/json.hpp>
#include <string>

#include "source/diagnostic_record.h"
#include "source/diagnostic_render.h"
#include "tables/messages.h"

namespace zarn {

namespace {

using nlohmann::ordered_json;

// Fatal has its own word here, while SarifLevel folds it into "error".
std::string_view KindWord(Severity severity) {
  return severity == Severity::kFatal ? "fatal" : SeverityWord(severity);
}

/// The place as "file", "line", "column", "endColumn"; null for what is not known.
void PutPlace(ordered_json& object, const SourcePlace& place) {
  // A default-constructed ordered_json is null, so the four keys are present whatever is known of
  // the place.
  object["file"] = place.file.empty() ? ordered_json() : ordered_json(place.file);
  object["line"] = place.line > 0 ? ordered_json(place.line) : ordered_json();
  object["column"] = place.column > 0 ? ordered_json(place.column) : ordered_json();
  // This depends on column, not on endColumn itself: an end without a start would mean nothing to
  // a reader.
  object["endColumn"] = place.column > 0 ? ordered_json(place.endColumn) : ordered_json();
}

ordered_json OrNull(const std::string& text) {
  return text.empty() ? ordered_json() : ordered_json(text);
}

/// A relative or absolute path as a URI reference: the characters a URI reserves
/// or does not allow are percent-encoded, '/' stays.
std::string PathUri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (const char ch : path) {
    // Through unsigned char a byte above 127 stays positive, so c >> 4 below is an index from 0 to
    // 15. A blank (0x20) becomes "%20".
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The place in SARIF's form. The caller checks that the file is known; the region is left out
// without a line, and its columns are left out without a column.
ordered_json PhysicalLocation(const SourcePlace& place) {
  ordered_json location;
  location["artifactLocation"]["uri"] = PathUri(place.file);
  if (place.line > 0) {
    ordered_json& region = location["region"];
    region["startLine"] = place.line;
    if (place.column > 0) {
      region["startColumn"] = place.column;
      // A mark without a subject has endColumn equal to column. Here it is widened to one
      // character: column 9 with end 9 gives 10, while RenderJson reports the 9 unchanged.
      region["endColumn"] = std::max(place.endColumn, place.column + 1);
    }
  }
  return location;
}

// SARIF has no level above "error", so errors and fatal problems both leave the switch for the
// last return.
std::string_view SarifLevel(Severity severity) {
  switch (severity) {
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
    case Severity::kFatal:
      break;
  }
  return "error";
}

}  // namespace

// ordered_json keeps keys in the order of insertion, so the order of these assignments is the
// order in the output. Without records the result is an empty array, still a valid document.
std::string RenderJson(const std::vector<DiagnosticRecord>& records) {
  ordered_json array = ordered_json::array();
  for (const DiagnosticRecord& r : records) {
    ordered_json object;
    object["kind"] = KindWord(r.severity);
    // Records from EmitRunProblem carry no diagnostic code; their code and number are null.
    object["code"] = r.hasCode ? ordered_json(DiagnosticName(r.code)) : ordered_json();
    object["number"] = r.hasCode ? ordered_json(DiagnosticNumber(r.code)) : ordered_json();
    object["message"] = r.message;
    object["subject"] = OrNull(r.subject);
    object["reason"] = OrNull(r.reason);
    PutPlace(object, r.place);
    // Set before the loop so that a record without notes shows an empty array and not null.
    object["notes"] = ordered_json::array();
    for (const DiagnosticNote& note : r.notes) {
      ordered_json n;
      n["message"] = note.message;
      PutPlace(n, note.place);
      object["notes"].push_back(std::move(n));
    }
    array.push_back(std::move(object));
  }
  return array.dump(2) + "\n";
}

// Builds a log with a single run: first the rule table of the diagnostic codes, then one result
// per record that refers back to that table.
std::string RenderSarif(const std::vector<DiagnosticRecord>& records, std::string_view tool,
                        std::string_view version) {
  ordered_json log;
  log["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
  log["version"] = "2.1.0";
  ordered_json run;
  ordered_json& driver = run["tool"]["driver"];
  driver["name"] = tool;
  driver["version"] = version;
  driver["rules"] = ordered_json::array();
  // A rule for each code is listed, whether or not it was reported. Rule n must stand at position
  // n, because ruleIndex below is the diagnostic's number.
  for (int n = 0; n < kMessageCount; ++n) {
    const auto code = static_cast<DiagnosticCode>(n);
    std::string_view text = MessageText(code);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    ordered_json rule;
    rule["id"] = DiagnosticName(code);
    rule["name"] = DiagnosticName(code);
    rule["shortDescription"]["text"] = text;
    rule["defaultConfiguration"]["level"] = IsWarning(code) ? "warning" : "error";
    rule["properties"]["number"] = n;
    driver["rules"].push_back(std::move(rule));
  }
  run["results"] = ordered_json::array();
  for (const DiagnosticRecord& r : records) {
    ordered_json result;
    // Without a code there is no rule to refer to, so both keys are left out rather than set to
    // null.
    if (r.hasCode) {
      result["ruleId"] = DiagnosticName(r.code);
      result["ruleIndex"] = DiagnosticNumber(r.code);
    }
    result["level"] = SarifLevel(r.severity);
    // The subject has no key of its own in a result, unlike in RenderJson, so the text is taken
    // from MessageWithSubject.
    result["message"]["text"] = MessageWithSubject(r);
    if (!r.place.file.empty()) {
      // The nested braces make an array of one object whose only key is physicalLocation.
      result["locations"] =
          ordered_json::array({{{"physicalLocation", PhysicalLocation(r.place)}}});
    }
    if (!r.notes.empty()) {
      ordered_json related = ordered_json::array();
      int id = 0;
      for (const DiagnosticNote& note : r.notes) {
        ordered_json location;
        // The ids start again from 0 in each result and follow the order of the notes.
        location["id"] = id++;
        location["message"]["text"] = note.message;
        // A note without a file keeps its id and message.
        if (!note.place.file.empty()) location["physicalLocation"] = PhysicalLocation(note.place);
        related.push_back(std::move(location));
      }
      result["relatedLocations"] = std::move(related);
    }
    run["results"].push_back(std::move(result));
  }
  // The run is moved into the log, so it has to be complete by now.
  log["runs"] = ordered_json::array({std::move(run)});
  return log.dump(2) + "\n";
}

}  // namespace zarn
