/*
 * Answers Language Server Protocol messages for assembler sources, keeping the open documents and
 * the last assembly of each in Server::State. Handle parses one JSON-RPC body, checks the order of
 * initialize and shutdown, and calls a Session method; answers and notifications gather in one
 * list that is turned into strings at the end. An edit replaces the document's buffer, assembles
 * it again and publishes diagnostics, while requests read the stored result. Requests that span
 * files also assemble the unopened sources under the root and keep them until something changes.
 * Handlers fail by throwing, and Handle turns that into an error response.
 */
#include "lsp/server.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "lsp/formatter.h"
#include "macro/macro.h"
#include "services/names.h"
#include "source/file_search.h"
#include "tables/mnemonics.h"

namespace zarn::lsp {

#ifndef ZARN_VERSION
#error "ZARN_VERSION is the project's version, set by the build"
#endif
const char* const kVersionText = "zarnlsp " ZARN_VERSION "\n";

using nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

constexpr std::size_t kWorkspaceFileLimit = 2000;

/// A request the server answers with an error.
struct RequestError {
  int code;
  std::string message;
};

// Lower-case letters are not name characters here, so WordAt stops at them and InvalidNameReason
// refuses them.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == ';';
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  // Without this test the subtraction below would wrap around for a tail longer than the text.
  if (tail.size() > text.size()) return false;
  return SameNameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

bool IsSourceName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".asm") || EndsWithIgnoringCase(name, ".s");
}

// The views point into `text`, which must outlive them. There is at least one line, even for an
// empty text, and a text that ends in a line feed gets an empty last line; Formatting relies on
// both.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The value is cut to 16 bits, so 7 gives ">0007" and a negative value shows as its two's
// complement.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, ">%04X", value & 0xFFFF);
  return text;
}

std::string Hex2(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

json Range(int line, int column, int endColumn) {
  // Places are 1-based with an exclusive end column; the protocol counts from 0.
  const int l = std::max(line - 1, 0);
  const int c = std::max(column - 1, 0);
  const int e = std::max(endColumn - 1, c);
  return {{"start", {{"line", l}, {"character", c}}}, {"end", {{"line", l}, {"character", e}}}};
}

json RangeOf(const api::Place& p) { return Range(p.line, p.column, p.endColumn); }

/// The word the cursor stands on (or just after), with its 1-based column range.
struct Word {
  std::string text;
  int column = 0;
  int endColumn = 0;
};

// An empty `text` in the result means that there is no name at the cursor; callers test for that
// before they use the columns.
Word WordAt(std::string_view line, int character) {
  Word w;
  int at = std::clamp(character, 0, static_cast<int>(line.size()));
  // Editors put the cursor behind a word just typed. In "LOOP MOV" character 4 is the blank after
  // the label, so the position steps back to 3 and the word is LOOP with columns 1 to 5.
  if ((at == static_cast<int>(line.size()) || !IsNameChar(line[static_cast<std::size_t>(at)])) &&
      at > 0 && IsNameChar(line[static_cast<std::size_t>(at - 1)])) {
    --at;
  }
  if (at >= static_cast<int>(line.size()) || !IsNameChar(line[static_cast<std::size_t>(at)])) {
    return w;
  }
  int from = at;
  while (from > 0 && IsNameChar(line[static_cast<std::size_t>(from - 1)])) --from;
  int to = at;
  while (to < static_cast<int>(line.size()) && IsNameChar(line[static_cast<std::size_t>(to)])) ++to;
  w.text =
      std::string(line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  // A name is significant to 6 characters.
  if (w.text.size() > 6) w.text.resize(6);
  // The columns span the whole name as written, even when `text` was cut to 6 characters, so a
  // rename replaces the full word.
  w.column = from + 1;
  w.endColumn = to + 1;
  return w;
}

/// The fields of a statement line: label, mnemonic and the operand field's columns.
struct LineFields {
  std::string label;
  std::string mnemonic;
  int mnemonicColumn = 0;  // 1-based; 0 without a mnemonic
  int operandColumn = 0;   // 1-based column where the operand field starts
};

// "LOOP MOV A,B" gives the label LOOP, mnemonic column 6 and operand column 10. Without an operand
// the operand column is one past the end of the line; for a comment line both columns stay 0,
// which matches no word.
LineFields FieldsOf(std::string_view line) {
  LineFields f;
  if (!line.empty() && line[0] == '*') return f;
  std::size_t at = 0;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  f.label = std::string(line.substr(0, at));
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::size_t m = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  if (at > m) {
    f.mnemonic = std::string(line.substr(m, at - m));
    f.mnemonicColumn = static_cast<int>(m) + 1;
  }
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  f.operandColumn = static_cast<int>(at) + 1;
  return f;
}

// The names of the mnemonic table without their padding, split into instructions and directives.
// Both lists are sorted and freed of duplicates after the last insertion, since Known searches
// them by halves.
struct Builtins {
  std::vector<std::string> instructions;
  std::vector<std::string> directives;
  Builtins() {
    MnemonicTable table;
    BuildMnemonicRows(table);
    for (const auto& row : table.rows) {
      std::string name(View(row->name));
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty()) continue;
      (row->isDirective ? directives : instructions).push_back(name);
    }
    // The macro language's own directives, from the words the macro store reads.
    for (const char* word : kMacroDirectiveWords) directives.emplace_back(word);
    std::sort(instructions.begin(), instructions.end());
    instructions.erase(std::unique(instructions.begin(), instructions.end()), instructions.end());
    std::sort(directives.begin(), directives.end());
    directives.erase(std::unique(directives.begin(), directives.end()), directives.end());
  }
  bool Known(const std::string& name) const {
    return std::binary_search(instructions.begin(), instructions.end(), name) ||
           std::binary_search(directives.begin(), directives.end(), name);
  }
};

// The table is built at the first call and shared from then on.
const Builtins& TheBuiltins() {
  static const Builtins kBuiltins;
  return kBuiltins;
}

// Any run of digits after R or P counts, so R99 is a register name too, while R or P alone is not.
bool IsRegisterName(std::string_view name) {
  if (name == "A" || name == "B") return true;
  if (name.size() < 2 || (name[0] != 'R' && name[0] != 'P')) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// One document open in the editor, with the last assembly of it.
struct Document {
  std::string uri;
  std::string path;
  // The host's buffer map shares this string, so an edit makes a new string and leaves the old one
  // untouched.
  std::shared_ptr<const std::string> buffer = std::make_shared<const std::string>();
  const std::string& Text() const { return *buffer; }
  int version = 0;
  bool assembled = false;
  api::AssemblyResult result;
  // The statement of each line of this file, line n at n - 1 (-1 for none), not generated.
  std::vector<int> lineStatement;
  // Replacing `buffer` leaves these views without their text, so Assemble, which rebuilds them,
  // has to run before they are read again.
  std::vector<std::string_view> lines;  // views into `text`
};

}  // namespace

struct Server::State {
  explicit State(Host& files) : host(files) {}
  WorkspaceHost host;
  bool initialized = false;
  std::string root;  // the workspace folder, without a trailing '/'
  bool inlayHints = true;
  // The key is the decoded path, not the URI, because a client may escape the same path
  // differently from UriOfPath. Map nodes do not move, so references to a document hold while
  // others are added.
  std::map<std::string, Document> documents;  // by path
  // Assemblies of the workspace's sources that are not open, by path; dropped at
  // every change.
  std::map<std::string, api::AssemblyResult> others;
  // False makes Workspace assemble the unopened sources again. Opening, changing, saving or
  // closing a document clears it, since those sources may read the changed file.
  bool othersValid = false;
};

namespace {

json Response(const json& id, json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json ErrorResponse(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json Notification(const std::string& method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// Source text can hold bytes that are not valid UTF-8. They are replaced in the output; with the
// default handler dump would throw and the whole answer would be lost.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A missing member, or an `object` that is no object, gives a shared null, so lookups can be
// nested without tests between them. Otherwise the reference points into the message and lives as
// long as it does.
const json& Member(const json& object, const char* key) {
  static const json kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

std::string StringMember(const json& object, const char* key) {
  const json& v = Member(object, key);
  if (!v.is_string()) throw RequestError{kInvalidParams, std::string("missing string ") + key};
  return v.get<std::string>();
}

/// The string `key` of `object`, moved out of the message (a document's text is large).
std::shared_ptr<const std::string> TakeString(const json& object, const char* key) {
  StringMember(object, key);  // throws unless it is there
  // Casting const away is allowed because the message that Handle parses is not itself a const
  // object. The member is left moved from, so it can be taken once.
  std::string& text = const_cast<json&>(object)[key].get_ref<std::string&>();
  return std::make_shared<const std::string>(std::move(text));
}

int IntMember(const json& object, const char* key) {
  const json& v = Member(object, key);
  if (!v.is_number_integer())
    throw RequestError{kInvalidParams, std::string("missing number ") + key};
  const auto n = v.get<std::int64_t>();
  return static_cast<int>(std::clamp<std::int64_t>(n, -1, 1 << 30));
}

/// The byte offset in `text` of an LSP position: its line, then its character in
/// UTF-16 code units (a character past the line's end is its end; a line past the
/// text's end is the end of the text).
std::size_t OffsetOf(const std::string& text, const json& position) {
  const int line = IntMember(position, "line");
  const int character = IntMember(position, "character");
  std::size_t at = 0;
  for (int l = 0; l < line; ++l) {
    const std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) return text.size();
    at = lf + 1;
  }
  // In the line "é;A" character 2 is byte offset 3, since é takes two bytes but one unit. A
  // character of four UTF-8 bytes counts as two units, as it is a surrogate pair in UTF-16.
  for (int units = 0; units < character && at < text.size() && text[at] != '\n';) {
    const auto c = static_cast<unsigned char>(text[at]);
    // A UTF-8 sequence: its length from the lead byte; four bytes take two units.
    const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    units += length == 4 ? 2 : 1;
    // The limit keeps a sequence that is cut off at the end of the text from carrying the offset
    // past it.
    at = std::min(text.size(), at + length);
  }
  return at;
}

// Absolute names stay as they are, and relative ones are taken from the workspace root instead of
// the server's working directory.
std::string Joined(const std::string& root, const std::string& name) {
  if (name.empty() || name[0] == '/' || root.empty()) return name;
  return root + "/" + name;
}

/// Options from the lines of zarnasm_flags.txt or the client's list: -I and -D as
/// on the command line (the value after a blank or joined); other lines are not
/// taken, since the server writes nothing.
std::vector<std::string> OptionsOf(const std::vector<std::string>& lines, const std::string& root) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
      line.pop_back();
    }
    std::size_t lead = 0;
    while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
    line.erase(0, lead);
    // Only -I and -D pass; another line is skipped by itself, and a value on the line after it is
    // then looked at as a line of its own.
    if (line.size() < 2 || line[0] != '-' || (line[1] != 'I' && line[1] != 'D')) continue;
    std::string value = line.substr(2);
    std::size_t v = 0;
    while (v < value.size() && (value[v] == ' ' || value[v] == '\t')) ++v;
    value.erase(0, v);
    // The following line is used up as the value. With the root /w, the lines "-I" and "lib" give
    // the two options "-I" and "/w/lib".
    if (value.empty() && i + 1 < lines.size()) value = lines[++i];  // "-I" then "DIR"
    if (value.empty()) continue;
    out.push_back(line.substr(0, 2));
    out.push_back(line[1] == 'I' ? Joined(root, value) : value);
  }
  return out;
}

}  // namespace

std::string PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return {};
  uri.remove_prefix(kScheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  uri.remove_prefix(slash);  // an authority (localhost) is dropped
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // A percent sign without two hexadecimal digits behind it is kept as a plain character. The
    // digits are tested first because stoi throws when it finds none.
    if (uri[i] == '%' && i + 2 < uri.size() &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path.push_back(static_cast<char>(std::stoi(std::string(uri.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

std::string UriOfPath(std::string_view path) {
  std::string uri = "file://";
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri.push_back(c);
    } else {
      char text[4];
      std::snprintf(text, sizeof text, "%%%02X", u);
      uri += text;
    }
  }
  return uri;
}

// An empty answer means the name can be used. The text is put behind "cannot rename to ..." by
// Rename, so it has to read as the end of that sentence.
std::string InvalidNameReason(std::string_view name) {
  if (name.empty()) return "a name cannot be empty";
  if (name.size() > 6) return "a name has at most 6 characters";
  const char first = name[0];
  if (!((first >= 'A' && first <= 'Z') || first == '$' || first == ';')) {
    return "a name begins with an upper-case letter, '$' or ';'";
  }
  for (char c : name) {
    if (!IsNameChar(c)) return "a name holds only upper-case letters, digits, '$' and ';'";
  }
  if (IsRegisterName(name)) return std::string(name) + " is a register";
  // The built-in names include the macro language's directives, so a symbol cannot take one of
  // those either.
  if (TheBuiltins().Known(std::string(name))) return std::string(name) + " is a mnemonic";
  return {};
}

namespace {

/// What the handlers share: the state, the options and the messages to send.
class Session {
 public:
  // Handle makes one Session for each message it accepts. It holds references only, so what it
  // changes stays in the server after it is gone.
  Session(Server::State& state, std::vector<std::string>& options, std::vector<json>& out)
      : s_(state), options_(options), out_(out) {}

  // Assembles the document and rebuilds everything derived from its text: the line views and the
  // map from lines to statements. Pointers into the earlier result are invalid afterwards.
  void Assemble(Document& doc) {
    api::Request request;
    request.source = doc.path;
    request.options = options_;
    // This reads the count of the previous assembly, 0 the first time, and so must come before the
    // result is replaced.
    request.statementsExpected = doc.result.statements.size();
    doc.result = api::Assemble(request, s_.host);
    doc.assembled = true;
    doc.lines = SplitLines(doc.Text());
    doc.lineStatement.assign(doc.lines.size() + 1, -1);
    const auto found = std::find(doc.result.files.begin(), doc.result.files.end(), doc.path);
    // The value -2 stands for a document that is not among the files read. It differs from -1 so
    // that a statement with file index -1 is not taken for one of this document.
    const int here =
        found == doc.result.files.end() ? -2 : static_cast<int>(found - doc.result.files.begin());
    for (std::size_t i = 0; i < doc.result.statements.size(); ++i) {
      const api::Statement& st = doc.result.statements[i];
      // Generated statements are left out so that a line maps to the statement written on it;
      // their results are reached through the call's `expansion`. If two written statements share
      // a line, the later one stays.
      if (st.generated || st.file != here) continue;
      if (st.line >= 1 && static_cast<std::size_t>(st.line) <= doc.lineStatement.size()) {
        doc.lineStatement[static_cast<std::size_t>(st.line - 1)] = static_cast<int>(i);
      }
    }
  }

  // Turns the diagnostics of the last assembly into one notification for this document. It
  // replaces what the client showed before, so it is sent with an empty list too, which clears
  // errors that were corrected.
  void Publish(const Document& doc) {
    json list = json::array();
    for (const api::Diagnostic& d : doc.result.diagnostics) {
      // A diagnostic in another file (a macro body in a library, a COPY file) shows
      // at the outermost call in this document that led to it.
      api::Place at = d.place;
      json related = json::array();
      if (d.place.file != doc.path) {
        const api::Place* call = nullptr;
        for (const DiagnosticNote& n : d.notes) {
          // The loop does not stop at the first match: the last note in this document is the one
          // used.
          if (n.place.file == doc.path) call = &n.place;
        }
        // With no call in this document there is no line to show the diagnostic on, so it is left
        // out here.
        if (call == nullptr) continue;
        at = *call;
        if (!d.place.file.empty()) {
          related.push_back({{"location", Location(d.place)}, {"message", d.message}});
        }
      }
      for (const DiagnosticNote& n : d.notes) {
        // The note whose place became the diagnostic's own range would only repeat it.
        const bool shown =
            n.place.file == at.file && n.place.line == at.line && n.place.column == at.column;
        if (n.place.file.empty() || shown) continue;
        related.push_back({{"location", Location(n.place)}, {"message", n.message}});
      }
      // A diagnostic without a column marks the whole line: for a line of 20 characters the
      // columns become 1 and 21, which RangeOf sends as characters 0 to 20.
      if (at.column <= 0) {
        at.column = 1;
        at.endColumn = static_cast<int>(LineText(doc, at.line).size()) + 1;
      }
      // The protocol numbers severities 1 for error, 2 for warning and 3 for information; what is
      // neither a warning nor a note goes out as an error.
      json item = {{"range", RangeOf(at)},
                   {"severity", d.severity == Severity::kWarning ? 2
                                : d.severity == Severity::kNote  ? 3
                                                                 : 1},
                   {"source", "zarnasm"},
                   {"message", MessageWithSubject(d)}};
      if (d.hasCode) item["code"] = DiagnosticNumber(d.code);
      if (!related.empty()) item["relatedInformation"] = related;
      list.push_back(std::move(item));
    }
    // A usage error concerns the options and has no place in the source, so it is shown as an
    // empty range at the start of the document.
    if (!doc.result.usageError.empty()) {
      list.push_back({{"range", Range(1, 1, 1)},
                      {"severity", 1},
                      {"source", "zarnasm"},
                      {"message", doc.result.usageError}});
    }
    out_.push_back(
        Notification("textDocument/publishDiagnostics",
                     {{"uri", doc.uri}, {"version", doc.version}, {"diagnostics", list}}));
  }

  static const api::Macro* FindMacro(const api::AssemblyResult& r, const std::string& name) {
    for (const api::Macro& m : r.macros) {
      if (m.name == name) return &m;
    }
    return nullptr;
  }

  // Finds the open document that a request names, or throws the error the client gets. The
  // reference leads into the server's state and stays good while the request runs.
  Document& DocumentOf(const json& params) {
    const std::string uri = StringMember(Member(params, "textDocument"), "uri");
    const std::string path = PathOfUri(uri);
    auto it = s_.documents.find(path);
    if (path.empty() || it == s_.documents.end()) {
      throw RequestError{kInvalidParams, "the document is not open: " + uri};
    }
    // The flag is set after an assembly returns, so if the first one threw when the document was
    // opened, it is tried again here.
    if (!it->second.assembled) Assemble(it->second);
    return it->second;
  }

  /// The cursor of a request: line (1-based) and character (0-based).
  static std::pair<int, int> Cursor(const json& params) {
    const json& position = Member(params, "position");
    return {IntMember(position, "line") + 1, IntMember(position, "character")};
  }

  static std::string_view LineText(const Document& doc, int line) {
    if (line < 1 || static_cast<std::size_t>(line) > doc.lines.size()) return {};
    return doc.lines[static_cast<std::size_t>(line - 1)];
  }

  // Returns null for a line out of range or one that holds no statement, such as a comment. The
  // pointer is good until the document is assembled again.
  static const api::Statement* StatementAt(const Document& doc, int line) {
    if (line < 1 || static_cast<std::size_t>(line) > doc.lineStatement.size()) return nullptr;
    const int i = doc.lineStatement[static_cast<std::size_t>(line - 1)];
    return i < 0 ? nullptr : &doc.result.statements[static_cast<std::size_t>(i)];
  }

  /// The symbol `name` as the module of `line` knows it (else any module).
  static const api::Symbol* SymbolAt(const Document& doc, int line, const std::string& name) {
    const api::Statement* st = StatementAt(doc, line);
    const api::Symbol* any = nullptr;
    for (const api::Symbol& s : doc.result.symbols) {
      if (s.name != name) continue;
      // The same name can stand for different symbols in different modules of a file, so a match
      // in the statement's module ends the search. The first symbol found elsewhere is kept for
      // lines without a statement and for names that module lacks.
      if (st != nullptr && s.module == st->module) return &s;
      if (any == nullptr) any = &s;
    }
    return any;
  }

  /// Every assembly of the workspace: the open documents, then the sources under the
  /// root that are not open.
  std::vector<std::pair<std::string, const api::AssemblyResult*>> Workspace() {
    // The pointers lead into the documents and `others`, so they hold until one of those changes;
    // no request handler changes them after this call returns.
    std::vector<std::pair<std::string, const api::AssemblyResult*>> all;
    for (auto& [path, doc] : s_.documents) {
      if (!doc.assembled) Assemble(doc);
      all.emplace_back(path, &doc.result);
    }
    // The first call after a change assembles every listed source that is not open, which can take
    // long in a large workspace. Later calls reuse the results until the flag is cleared.
    if (!s_.othersValid) {
      s_.others.clear();
      if (!s_.root.empty()) {
        for (const std::string& name : s_.host.ListFiles(s_.root, kWorkspaceFileLimit)) {
          // Open documents were added above with the editor's text; taking them again would list
          // their symbols twice.
          if (!IsSourceName(name) || s_.documents.count(name) != 0) continue;
          api::Request request;
          request.source = name;
          request.options = options_;
          s_.others[name] = api::Assemble(request, s_.host);
        }
      }
      s_.othersValid = true;
    }
    for (const auto& [path, result] : s_.others) all.emplace_back(path, &result);
    return all;
  }

  static json Location(const api::Place& p) {
    return {{"uri", UriOfPath(p.file)}, {"range", RangeOf(p)}};
  }

  // ---- requests -------------------------------------------------------------

  json Initialize(const json& params) {
    // The root comes from `rootUri`, else from the first workspace folder, else from `rootPath`,
    // which is a plain path and not a URI. With none of them the root stays empty, and no flags
    // file or other sources are read.
    const json& root = Member(params, "rootUri");
    if (root.is_string()) s_.root = PathOfUri(root.get<std::string>());
    if (s_.root.empty()) {
      const json& folders = Member(params, "workspaceFolders");
      if (folders.is_array() && !folders.empty()) {
        const json& uri = Member(folders[0], "uri");
        if (uri.is_string()) s_.root = PathOfUri(uri.get<std::string>());
      }
    }
    if (s_.root.empty()) {
      const json& path = Member(params, "rootPath");
      if (path.is_string()) s_.root = path.get<std::string>();
    }
    while (s_.root.size() > 1 && s_.root.back() == '/') s_.root.pop_back();
    std::vector<std::string> lines;
    bool fromClient = false;
    const json& init = Member(params, "initializationOptions");
    const json& flags = Member(init, "flags");
    if (flags.is_array()) {
      // A `flags` list from the client, even an empty one, takes the place of the flags file; the
      // two are not merged.
      fromClient = true;
      for (const json& f : flags) {
        if (f.is_string()) lines.push_back(f.get<std::string>());
      }
    }
    const json& hints = Member(init, "inlayHints");
    if (hints.is_boolean()) s_.inlayHints = hints.get<bool>();
    if (!fromClient && !s_.root.empty()) {
      std::string text;
      if (s_.host.Read(s_.root + "/zarnasm_flags.txt", text)) {
        for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
      }
    }
    options_ = OptionsOf(lines, s_.root);
    s_.initialized = true;
    // These values have to agree with the handlers: "change" 2 announces edits by range, as
    // DidChange applies them, and "utf-16" is the unit in which OffsetOf counts. The inlay hint
    // entry follows the client's option.
    json capabilities = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentHighlightProvider", true},
        {"hoverProvider", true},
        {"documentSymbolProvider", true},
        {"workspaceSymbolProvider", true},
        {"completionProvider", {{"triggerCharacters", json::array({" ", ","})}}},
        {"signatureHelpProvider", {{"triggerCharacters", json::array({" ", ","})}}},
        {"renameProvider", {{"prepareProvider", true}}},
        {"documentFormattingProvider", true},
        {"inlayHintProvider", s_.inlayHints},
    };
    return {{"capabilities", capabilities},
            {"serverInfo", {{"name", "zarnlsp"}, {"version", ZARN_VERSION}}}};
  }

  json Definition(const json& params) {
    // The operand of COPY and MLIB is tried first, then a macro in the mnemonic field, then a
    // symbol, and last a macro named elsewhere in the line. Null tells the client that there is no
    // definition.
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    const std::string_view text = LineText(doc, line);
    const LineFields fields = FieldsOf(text);
    // The operand of COPY or MLIB: the file it names.
    if ((fields.mnemonic == "COPY" || fields.mnemonic == "MLIB") &&
        character + 1 >= fields.operandColumn) {
      std::string operand(text.substr(
          std::min<std::size_t>(text.size(), static_cast<std::size_t>(fields.operandColumn - 1))));
      // The operand ends at the first blank, and the quotes around it are then taken off, so a
      // quoted name that holds a blank is cut there.
      operand = operand.substr(0, operand.find_first_of(" \t"));
      if (!operand.empty() && operand.front() == '\'') operand.erase(0, 1);
      if (!operand.empty() && operand.back() == '\'') operand.pop_back();
      // MLIB leads to the library's list: an operand LIB/ is looked up as LIB/MLIST.
      if (fields.mnemonic == "MLIB") operand += "MLIST";
      for (const std::string& file : doc.result.filesRead) {
        // The paths read may be longer than the operand, because include directories can stand
        // before it, so their ends are compared.
        if (!operand.empty() && EndsWithIgnoringCase(HostPathName(file), HostPathName(operand))) {
          return json::array({Location(api::Place{file, 1, 1, 1})});
        }
      }
      return nullptr;
    }
    const Word w = WordAt(text, character);
    if (w.text.empty()) return nullptr;
    // In the mnemonic field a macro goes before a symbol of the same name, since a statement there
    // is a call and not a use of the symbol.
    if (w.column == fields.mnemonicColumn) {
      if (const api::Macro* m = FindMacro(doc.result, w.text))
        return json::array({Location(m->definition)});
    }
    const api::Symbol* s = SymbolAt(doc, line, w.text);
    if (s != nullptr && s->kind == api::SymbolKind::kExternal) {
      // A REF'ed name: the module among the workspace's sources that DEFs it.
      json found = json::array();
      for (const auto& [path, result] : Workspace()) {
        for (const api::Symbol& other : result->symbols) {
          if (other.name == s->name && other.exported && other.hasDefinition &&
              other.kind != api::SymbolKind::kExternal) {
            found.push_back(Location(other.definition.place));
          }
        }
      }
      // When no source in the workspace defines the name, the search falls through to the symbol's
      // own place in this document, if it has one.
      if (!found.empty()) return found;
    }
    if (s != nullptr && s->hasDefinition) return json::array({Location(s->definition.place)});
    if (const api::Macro* m = FindMacro(doc.result, w.text))
      return json::array({Location(m->definition)});
    return nullptr;
  }

  /// Every place of the symbol or macro under the cursor in the assemblies given.
  std::vector<std::pair<api::Place, bool>> Occurrences(const Document& doc, int line, int character,
                                                       bool everywhere, bool* isMacro = nullptr,
                                                       std::string* nameOut = nullptr) {
    // Finds the places for references, highlights and rename, each with a flag that is true for a
    // definition. `everywhere` widens the search from this document's assembly to the workspace,
    // and the two optional outputs are left unset when the cursor is on no name.
    std::vector<std::pair<api::Place, bool>> out;
    const std::string_view text = LineText(doc, line);
    const Word w = WordAt(text, character);
    if (w.text.empty()) return out;
    if (nameOut != nullptr) *nameOut = w.text;
    const LineFields fields = FieldsOf(text);
    const api::Symbol* s = SymbolAt(doc, line, w.text);
    const api::Macro* macro = FindMacro(doc.result, w.text);
    // A name that is both a macro and a symbol counts as the macro in the mnemonic field and as
    // the symbol elsewhere, the same choice that Hover makes.
    const bool onMacro = macro != nullptr && (w.column == fields.mnemonicColumn || s == nullptr);
    if (isMacro != nullptr) *isMacro = onMacro;
    std::vector<std::pair<std::string, const api::AssemblyResult*>> results;
    if (everywhere) {
      results = Workspace();
    } else {
      results.emplace_back(doc.path, &doc.result);
    }
    // A file copied into several sources turns up in several assemblies. Without this set its
    // places would be listed more than once, and a rename would send overlapping edits.
    std::set<std::tuple<std::string, int, int>> seen;
    auto add = [&](const api::Place& p, bool definition) {
      if (p.file.empty() || p.line <= 0) return;
      if (!seen.insert({p.file, p.line, p.column}).second) return;
      out.emplace_back(p, definition);
    };
    if (onMacro) {
      for (const auto& [path, r] : results) {
        for (const api::Macro& m : r->macros) {
          if (m.name == w.text) add(m.definition, true);
        }
        for (const api::Statement& st : r->statements) {
          // A written statement with generated lines is a macro call; the mnemonic is then
          // compared to find the calls of this macro.
          if (st.generated || st.expansion.empty()) continue;
          // The column comes from splitting the statement's text, because the call's place has to
          // cover the mnemonic alone and not the line.
          const LineFields f = FieldsOf(st.text);
          if (f.mnemonic == w.text)
            add(api::Place{r->files[static_cast<std::size_t>(st.file)], st.line, f.mnemonicColumn,
                           f.mnemonicColumn + static_cast<int>(f.mnemonic.size())},
                false);
        }
      }
      return out;
    }
    if (s == nullptr) return out;
    // Across files only names shared through DEF and REF are the same symbol.
    const bool shared = s->exported || s->kind == api::SymbolKind::kExternal;
    for (const auto& [path, r] : results) {
      for (const api::Symbol& other : r->symbols) {
        if (other.name != s->name) continue;
        // Workspace hands out a pointer to this same result for the open document, so comparing
        // addresses recognizes it. A local name matches in its own module only; an exported or
        // external one also matches exported and external symbols elsewhere.
        const bool same = (r == &doc.result && other.module == s->module) ||
                          (shared && (other.exported || other.kind == api::SymbolKind::kExternal));
        if (!same) continue;
        if (other.hasDefinition) add(other.definition.place, true);
        for (const api::Occurrence& o : other.references) {
          // A name inside a macro body is not written at the call.
          if (o.generated && !CallNames(*r, o, other.name)) continue;
          add(o.place, false);
        }
      }
    }
    return out;
  }

  /// True when the generated occurrence `o` stands at a name written in the call line.
  static bool CallNames(const api::AssemblyResult& r, const api::Occurrence& o,
                        const std::string& name) {
    // The width is compared first: for COUNT the place must span 5 columns, such as 12 to 17. Then
    // the text of the written call is compared at that column, which tells an argument passed to
    // the macro from a name that stands in the macro's body.
    return o.place.endColumn - o.place.column == static_cast<int>(name.size()) &&
           o.statement >= 0 && [&] {
             int call = r.statements[static_cast<std::size_t>(o.statement)].call;
             // A call inside another macro's expansion is itself generated, so the loop climbs
             // until it reaches the statement written in the source.
             while (call >= 0 && r.statements[static_cast<std::size_t>(call)].generated) {
               call = r.statements[static_cast<std::size_t>(call)].call;
             }
             if (call < 0) return false;
             const std::string& text = r.statements[static_cast<std::size_t>(call)].text;
             return text.compare(static_cast<std::size_t>(o.place.column - 1), name.size(), name) ==
                    0;
           }();
  }

  json References(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    // Comparing with true also covers a missing or null value, which counts as false.
    const bool withDeclaration = Member(Member(params, "context"), "includeDeclaration") == true;
    json list = json::array();
    for (const auto& [place, definition] : Occurrences(doc, line, character, true)) {
      if (definition && !withDeclaration) continue;
      list.push_back(Location(place));
    }
    return list;
  }

  json Highlight(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    json list = json::array();
    for (const auto& [place, definition] : Occurrences(doc, line, character, false)) {
      // The assembly may have read other files as well, but highlights carry no URI and belong to
      // this document.
      if (place.file != doc.path) continue;
      // The protocol's highlight kinds are 3 for a write and 2 for a read; a definition is shown
      // as a write.
      list.push_back({{"range", RangeOf(place)}, {"kind", definition ? 3 : 2}});
    }
    return list;
  }

  /// Where a statement placed its bytes and which: a macro call's are those of the
  /// lines it generated, in order (at the first one's location).
  struct Assembled {
    bool hasLocation = false;
    std::uint16_t location = 0;
    std::string section;
    std::vector<std::uint8_t> bytes;
  };
  static void Gather(const api::AssemblyResult& r, const api::Statement& st, Assembled& a) {
    // The first location found is replaced as long as no bytes have been gathered and a statement
    // with bytes comes. For a call at >F000 without bytes whose first coded line is at >F006, the
    // result is >F006. This test must stand before the insertion below, which would make the byte
    // list non-empty.
    if (st.hasLocation && (!a.hasLocation || (a.bytes.empty() && !st.bytes.empty()))) {
      a.hasLocation = true;
      a.location = st.location;
      a.section = st.section;
    }
    a.bytes.insert(a.bytes.end(), st.bytes.begin(), st.bytes.end());
    // Expansions nest when a macro calls another, so the lines are followed downwards in order and
    // the bytes come out as they were generated.
    for (int i : st.expansion) Gather(r, r.statements[static_cast<std::size_t>(i)], a);
  }
  static Assembled AssembledBy(const api::AssemblyResult& r, const api::Statement& st) {
    Assembled a;
    Gather(r, st, a);
    return a;
  }

  static std::string BytesText(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
      if (!out.empty()) out += ' ';
      out += Hex2(b);
    }
    return out;
  }

  // Describes the macro or symbol under the cursor. If the word is neither, or there is no word,
  // it shows the location and bytes of the statement on the line, and null if that placed nothing.
  json Hover(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    const std::string_view text = LineText(doc, line);
    const LineFields fields = FieldsOf(text);
    const Word w = WordAt(text, character);
    const api::Statement* st = StatementAt(doc, line);
    std::string md;
    json range;
    if (!w.text.empty()) {
      range = Range(line, w.column, w.endColumn);
      const api::Macro* m = FindMacro(doc.result, w.text);
      const api::Symbol* s = SymbolAt(doc, line, w.text);
      if (m != nullptr && (w.column == fields.mnemonicColumn || s == nullptr)) {
        md = "**" + m->name + "** macro";
        if (!m->parameters.empty()) {
          md += " (";
          for (std::size_t i = 0; i < m->parameters.size(); ++i)
            md += (i ? "," : "") + m->parameters[i];
          md += ")";
        }
        md += m->library.empty() ? "" : " from library `" + m->library + "`";
        if (st != nullptr && !st->expansion.empty()) {
          md += "\n\nExpansion:\n```\n";
          for (int i : st->expansion) {
            const api::Statement& g = doc.result.statements[static_cast<std::size_t>(i)];
            // The mark ">" is taken off the location; a line without one gets four blanks so that
            // the columns still line up.
            std::string row = g.hasLocation ? Hex4(g.location).substr(1) : "    ";
            row += "  " + BytesText(g.bytes);
            // Short rows are filled to 22 characters, so the source text starts in column 24. The
            // maximum keeps rows with many bytes from being cut.
            row.resize(std::max<std::size_t>(row.size(), 22), ' ');
            md += row + " " + g.text + "\n";
          }
          md += "```";
        }
      } else if (s != nullptr) {
        md = "**" + s->name + "** " + api::KindName(s->kind);
        // Undefined and external symbols get their kind but no number, as their value is not known
        // from this assembly.
        if (s->kind != api::SymbolKind::kUndefined && s->kind != api::SymbolKind::kExternal) {
          md += ": " + Hex4(s->value) + " (" + std::to_string(s->value) + "), " + s->section;
        }
        if (s->exported) md += ", exported";
        md += "\n\nmodule " + s->module;
      }
    }
    if (md.empty() && st != nullptr) {
      const Assembled a = AssembledBy(doc.result, *st);
      if (a.hasLocation) {
        md = "location " + Hex4(a.location) + " (" + a.section + ")";
        if (!a.bytes.empty()) md += "\n\nbytes " + BytesText(a.bytes);
        range = Range(line, 1, static_cast<int>(text.size()) + 1);
      }
    }
    if (md.empty()) return nullptr;
    json result = {{"contents", {{"kind", "markdown"}, {"value", md}}}};
    // The range is optional in the protocol, so it is left out instead of being sent as null.
    if (!range.is_null()) result["range"] = range;
    return result;
  }

  // Builds the outline: modules with their symbols as children, then the macros beside them.
  // Symbols are tied to a module by its name, and those generated by macros or defined in other
  // files are left out, because their ranges would not fit this text.
  json DocumentSymbols(const json& params) {
    Document& doc = DocumentOf(params);
    json modules = json::array();
    const int lastLine = static_cast<int>(doc.lines.size());
    auto lineRange = [&](int line) {
      return Range(line, 1, static_cast<int>(LineText(doc, line).size()) + 1);
    };
    for (const api::Module& mod : doc.result.modules) {
      if (mod.file != doc.path) continue;
      json children = json::array();
      for (const api::Symbol& s : doc.result.symbols) {
        if (s.module != mod.name || !s.hasDefinition || s.definition.generated ||
            s.definition.place.file != doc.path) {
          continue;
        }
        // The protocol's symbol kinds are 14 for a constant and 13 for a variable; below, 2 is a
        // module and 12 a function, used for macros.
        children.push_back({{"name", s.name},
                            {"detail", std::string(api::KindName(s.kind)) + " " + Hex4(s.value)},
                            {"kind", s.kind == api::SymbolKind::kConstant ? 14 : 13},
                            {"range", lineRange(s.definition.place.line)},
                            {"selectionRange", RangeOf(s.definition.place)}});
      }
      const int from = std::max(mod.firstLine, 1);
      const int to = std::clamp(mod.lastLine, from, std::max(lastLine, from));
      json range = {
          {"start", {{"line", from - 1}, {"character", 0}}},
          {"end", {{"line", to - 1}, {"character", static_cast<int>(LineText(doc, to).size())}}}};
      modules.push_back({{"name", mod.name},
                         {"kind", 2},
                         {"range", range},
                         {"selectionRange", range},
                         {"children", children}});
    }
    for (const api::Macro& m : doc.result.macros) {
      if (m.definition.file != doc.path) continue;
      modules.push_back({{"name", m.name},
                         {"detail", "macro"},
                         {"kind", 12},
                         {"range", lineRange(m.definition.line)},
                         {"selectionRange", RangeOf(m.definition)}});
    }
    return modules;
  }

  json WorkspaceSymbols(const json& params) {
    const json& q = Member(params, "query");
    std::string query = q.is_string() ? q.get<std::string>() : "";
    // The assembler's names are upper case, so the query is raised to match them. An empty query
    // is found in every name and lists them all.
    for (char& c : query) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    json list = json::array();
    // A symbol from a file that several sources copy appears in the assembly of each; name, file
    // and line together show the repeat.
    std::set<std::tuple<std::string, std::string, int>> seen;
    for (const auto& [path, r] : Workspace()) {
      for (const api::Symbol& s : r->symbols) {
        if (!s.hasDefinition || s.definition.generated || s.kind == api::SymbolKind::kExternal)
          continue;
        if (s.name.find(query) == std::string::npos) continue;
        if (!seen.insert({s.name, s.definition.place.file, s.definition.place.line}).second)
          continue;
        list.push_back({{"name", s.name},
                        {"kind", s.kind == api::SymbolKind::kConstant ? 14 : 13},
                        {"containerName", s.module},
                        {"location", Location(s.definition.place)}});
      }
      for (const api::Macro& m : r->macros) {
        if (m.name.find(query) == std::string::npos) continue;
        if (!seen.insert({m.name, m.definition.file, m.definition.line}).second) continue;
        list.push_back({{"name", m.name}, {"kind", 12}, {"location", Location(m.definition)}});
      }
      // The size is tested between assemblies, so the list can end somewhat above 1000 entries,
      // with no assembly cut in the middle.
      if (list.size() > 1000) break;
    }
    return list;
  }

  json Completion(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    std::string_view text = LineText(doc, line);
    // The line is cut at the cursor, so the fields below are those typed so far and what stands
    // behind the cursor does not count.
    text = text.substr(
        0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(character, 0))));
    json items = json::array();
    if (!text.empty() && text[0] == '*') return items;
    const LineFields f = FieldsOf(text);
    const bool inLabel = text.find_first_of(" \t") == std::string_view::npos;
    // Until a blank has been typed the cursor is in the label field, where a new name is usually
    // written, so nothing is offered.
    if (inLabel) return items;
    // " MO" is still in the mnemonic, since no blank follows column 2, while " MOV " has moved on
    // to the operand. A line of blanks has mnemonic column 0 and counts as the mnemonic field.
    const bool inMnemonic =
        f.mnemonicColumn == 0 ||
        (text.size() >= static_cast<std::size_t>(f.mnemonicColumn) &&
         text.find_first_of(" \t", static_cast<std::size_t>(f.mnemonicColumn - 1)) ==
             std::string_view::npos);
    if (inMnemonic) {
      for (const std::string& m : TheBuiltins().instructions)
        items.push_back({{"label", m}, {"kind", 14}, {"detail", "instruction"}});
      for (const std::string& d : TheBuiltins().directives)
        items.push_back({{"label", d}, {"kind", 14}, {"detail", "directive"}});
      for (const api::Macro& m : doc.result.macros) {
        std::string detail = "macro";
        for (std::size_t i = 0; i < m.parameters.size(); ++i)
          detail += (i ? "," : " ") + m.parameters[i];
        items.push_back({{"label", m.name}, {"kind", 3}, {"detail", detail}});
      }
      return items;
    }
    if (f.mnemonic == "COPY") {
      const std::string dir = DirectoryOf(doc.path);
      for (const std::string& name : s_.host.ListFiles(dir, 500)) {
        if (!IsSourceName(name)) continue;
        // The directory and its slash are taken off: with the directory "/w/src", "/w/src/a.asm"
        // is offered as "a.asm". The minimum keeps the offset inside the name, as substr throws
        // beyond its end.
        std::string shown = name.substr(std::min(name.size(), dir.size() + (dir.empty() ? 0 : 1)));
        if (name == doc.path) continue;
        items.push_back({{"label", shown}, {"kind", 17}});
      }
      return items;
    }
    const api::Statement* st = StatementAt(doc, line);
    std::set<std::string> seen;
    for (const api::Symbol& s : doc.result.symbols) {
      // A line being typed may have no statement yet. Then the names of all modules are offered,
      // and `seen` keeps a name that several modules share from appearing twice.
      if (st != nullptr && s.module != st->module) continue;
      if (s.kind == api::SymbolKind::kUndefined || !seen.insert(s.name).second) continue;
      items.push_back({{"label", s.name},
                       {"kind", s.kind == api::SymbolKind::kConstant ? 21 : 6},
                       {"detail", std::string(api::KindName(s.kind)) + " " + Hex4(s.value)}});
    }
    for (const char* r : {"A", "B"})
      items.push_back({{"label", r}, {"kind", 6}, {"detail", "register"}});
    // Register names are not in the symbol list, so R0 to R15 and P0 to P15 are put together here.
    static const char* const kRegisterDigits[16] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                    "8", "9", "10", "11", "12", "13", "14", "15"};
    for (const char* digits : kRegisterDigits) {
      items.push_back(
          {{"label", std::string("R").append(digits)}, {"kind", 6}, {"detail", "register"}});
      items.push_back(
          {{"label", std::string("P").append(digits)}, {"kind", 6}, {"detail", "port register"}});
    }
    return items;
  }

  json SignatureHelp(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    const std::string_view full = LineText(doc, line);
    const std::string_view text = full.substr(
        0, std::min<std::size_t>(full.size(), static_cast<std::size_t>(std::max(character, 0))));
    // The fields come from the whole line, while `text` ends at the cursor, so help appears as
    // soon as the cursor is at or behind the end of the macro's name.
    const LineFields f = FieldsOf(full);
    const api::Macro* m = f.mnemonic.empty() ? nullptr : FindMacro(doc.result, f.mnemonic);
    if (m == nullptr ||
        static_cast<int>(text.size()) < f.mnemonicColumn + static_cast<int>(f.mnemonic.size())) {
      return nullptr;
    }
    int active = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(f.operandColumn - 1, 0));
         i < text.size(); ++i) {
      // Each comma between the start of the operand field and the cursor moves on by one: after
      // "A,B" the second parameter, number 1, is active.
      if (text[i] == ',') ++active;
    }
    std::string label = m->name;
    json parameters = json::array();
    for (std::size_t i = 0; i < m->parameters.size(); ++i) {
      label += i == 0 ? " " : ",";
      const int from = static_cast<int>(label.size());
      label += m->parameters[i];
      // The protocol lets a parameter be given as start and end offsets in the label. A macro MOVE
      // with the parameters X and Y has the label "MOVE X,Y" and the offsets 5 to 6 and 7 to 8.
      parameters.push_back({{"label", json::array({from, static_cast<int>(label.size())})}});
    }
    // With more operands than parameters the last parameter stays active; a macro without
    // parameters gives 0.
    return {{"signatures", json::array({{{"label", label}, {"parameters", parameters}}})},
            {"activeSignature", 0},
            {"activeParameter",
             std::min<int>(active, std::max<int>(static_cast<int>(m->parameters.size()) - 1, 0))}};
  }

  json PrepareRename(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    const Word w = WordAt(LineText(doc, line), character);
    // Null tells the editor that nothing here can be renamed, before the user types a name. Rename
    // makes its own checks again, since a client need not ask first.
    if (w.text.empty() ||
        (SymbolAt(doc, line, w.text) == nullptr && FindMacro(doc.result, w.text) == nullptr)) {
      return nullptr;
    }
    return {{"range", Range(line, w.column, w.endColumn)}, {"placeholder", w.text}};
  }

  // Checks the new name first, then collects the places in the whole workspace, then looks for
  // clashes, and builds the edits last. A failed check throws, so the client gets either the full
  // set of edits or an error.
  json Rename(const json& params) {
    Document& doc = DocumentOf(params);
    const auto [line, character] = Cursor(params);
    const std::string newName = StringMember(params, "newName");
    if (std::string why = InvalidNameReason(newName); !why.empty()) {
      throw RequestError{kRequestFailed, "cannot rename to " + newName + ": " + why};
    }
    bool isMacro = false;
    std::string oldName;
    const auto places = Occurrences(doc, line, character, true, &isMacro, &oldName);
    if (places.empty()) throw RequestError{kRequestFailed, "no symbol or macro to rename here"};
    // The new name must not be taken already where the old one is known.
    for (const auto& [path, r] : Workspace()) {
      // Assemblies that do not know the old name are passed over, because a symbol called
      // `newName` there does not clash.
      const bool known =
          std::any_of(r->symbols.begin(), r->symbols.end(),
                      [&](const api::Symbol& s) {
                        return s.name == oldName && s.kind != api::SymbolKind::kUndefined;
                      }) ||
          FindMacro(*r, oldName) != nullptr;
      if (!known) continue;
      // Symbols and macros are both tested, whichever is being renamed. An undefined symbol of
      // that name does not count as taking it.
      const bool taken =
          std::any_of(r->symbols.begin(), r->symbols.end(),
                      [&](const api::Symbol& s) {
                        return s.name == newName && s.kind != api::SymbolKind::kUndefined;
                      }) ||
          FindMacro(*r, newName) != nullptr;
      if (taken)
        throw RequestError{kRequestFailed, "cannot rename to " + newName + ": the name is in use"};
    }
    std::map<std::string, json> edits;
    for (const auto& [place, definition] : places) {
      // The edits are grouped by file as the protocol wants them; the first push_back turns the
      // new null entry into an array.
      edits[place.file].push_back({{"range", RangeOf(place)}, {"newText", newName}});
    }
    json changes = json::object();
    for (auto& [file, list] : edits) changes[UriOfPath(file)] = list;
    return {{"changes", changes}};
  }

  json InlayHints(const json& params) {
    Document& doc = DocumentOf(params);
    const json& range = Member(params, "range");
    int from = 1, to = static_cast<int>(doc.lines.size());
    if (range.is_object()) {
      from = IntMember(Member(range, "start"), "line") + 1;
      // The end line is included, which may give a few hints more than asked for, such as when the
      // range ends at character 0.
      to = IntMember(Member(range, "end"), "line") + 1;
    }
    json hints = json::array();
    if (!s_.inlayHints) return hints;
    // The second limit is the size of the line map, so a very large range from the client does not
    // make the loop longer than the document.
    for (int line = std::max(from, 1);
         line <= to && line <= static_cast<int>(doc.lineStatement.size()); ++line) {
      const api::Statement* st = StatementAt(doc, line);
      if (st == nullptr) continue;
      // A macro call shows the bytes of its whole expansion, as the generated lines have no line
      // of their own in the editor.
      const Assembled a = AssembledBy(doc.result, *st);
      if (a.bytes.empty()) continue;
      const int end = static_cast<int>(LineText(doc, line).size());
      hints.push_back({{"position", {{"line", line - 1}, {"character", end}}},
                       {"label", Hex4(a.location) + ": " + BytesText(a.bytes)},
                       {"paddingLeft", true}});
    }
    return hints;
  }

  json Formatting(const json& params) {
    Document& doc = DocumentOf(params);
    std::set<std::string> macros;
    // Calls are passed on in two ways: by the names of known macros, and by the lines whose
    // statements were expanded. FormatSource leaves the operand field alone if either one matches.
    for (const api::Macro& m : doc.result.macros) macros.insert(m.name);
    std::set<int> calls;
    for (const api::Statement& st : doc.result.statements) {
      // The index is tested before it is used, since a statement can have a negative file number.
      if (!st.generated && st.file >= 0 &&
          doc.result.files[static_cast<std::size_t>(st.file)] == doc.path &&
          !st.expansion.empty()) {
        calls.insert(st.line);
      }
    }
    const std::string formatted = FormatSource(doc.Text(), macros, calls);
    // An empty list means no edits, so the editor does not mark an already formatted document as
    // changed.
    if (formatted == doc.Text()) return json::array();
    const int last = static_cast<int>(doc.lines.size()) - 1;
    json range = {
        {"start", {{"line", 0}, {"character", 0}}},
        {"end", {{"line", last}, {"character", static_cast<int>(doc.lines.back().size())}}}};
    return json::array({{{"range", range}, {"newText", formatted}}});
  }

  // ---- notifications --------------------------------------------------------

  void Changed(Document& doc) {
    // The buffer must be in the host before Assemble runs, or the assembly would read the text
    // from before the edit. Publish comes last because it uses the new result and line views.
    s_.host.buffers[doc.path] = doc.buffer;
    s_.othersValid = false;
    Assemble(doc);
    Publish(doc);
  }

  void DidOpen(const json& params) {
    const json& item = Member(params, "textDocument");
    const std::string uri = StringMember(item, "uri");
    const std::string path = PathOfUri(uri);
    if (path.empty()) return;  // not a file: nothing to assemble
    Document& doc = s_.documents[path];
    doc.uri = uri;
    doc.path = path;
    doc.buffer = TakeString(item, "text");
    const json& version = Member(item, "version");
    // The version is sent back with the diagnostics, so the client can tell which text they belong
    // to; a missing one counts as 0.
    doc.version = version.is_number_integer() ? version.get<int>() : 0;
    Changed(doc);
  }

  void DidChange(const json& params) {
    const std::string path = PathOfUri(StringMember(Member(params, "textDocument"), "uri"));
    auto it = s_.documents.find(path);
    if (it == s_.documents.end()) return;
    Document& doc = it->second;
    const json& changes = Member(params, "contentChanges");
    if (!changes.is_array() || changes.empty()) return;
    // Each change replaces a range, or the whole text when it has none.
    for (const json& change : changes) {
      const json& range = Member(change, "range");
      if (range.is_null()) {
        // A change without a range carries the full text and makes earlier changes in the same
        // message irrelevant.
        doc.buffer = TakeString(change, "text");
        continue;
      }
      const std::string& text = doc.Text();
      // The offsets refer to the text as the previous change left it, so changes have to be
      // applied in the order given.
      const std::size_t from = OffsetOf(text, Member(range, "start"));
      // A range whose end lies before its start becomes empty, so the text is inserted at the
      // start and the length computed below cannot wrap around.
      const std::size_t to = std::max(from, OffsetOf(text, Member(range, "end")));
      std::string edited;
      const std::string inserted = StringMember(change, "text");
      edited.reserve(text.size() - (to - from) + inserted.size());
      edited.append(text, 0, from);
      edited += inserted;
      edited.append(text, to, std::string::npos);
      // `text` refers to the old buffer, so this assignment has to come after the last use of it.
      doc.buffer = std::make_shared<const std::string>(std::move(edited));
    }
    const json& version = Member(Member(params, "textDocument"), "version");
    if (version.is_number_integer()) doc.version = version.get<int>();
    // The document is assembled once, after all changes are in, and not for the states between
    // them.
    Changed(doc);
  }

  void DidClose(const json& params) {
    const std::string uri = StringMember(Member(params, "textDocument"), "uri");
    const std::string path = PathOfUri(uri);
    s_.documents.erase(path);
    // With the buffer gone, later assemblies that need this file no longer get the editor's text,
    // which may have been discarded unsaved.
    s_.host.buffers.erase(path);
    s_.othersValid = false;
    // The empty list takes the closed document's diagnostics off the client's display.
    out_.push_back(Notification("textDocument/publishDiagnostics",
                                {{"uri", uri}, {"diagnostics", json::array()}}));
  }

  // The open document was assembled at its last change, so a save just marks the unopened sources
  // for a new assembly.
  void DidSave(const json&) { s_.othersValid = false; }

 private:
  Server::State& s_;
  std::vector<std::string>& options_;
  std::vector<json>& out_;
};

}  // namespace

Server::Server(Host& files) : state_(std::make_unique<State>(files)) {}
// Defined here because the unique_ptr can delete State only where that type is complete.
Server::~Server() = default;

// Reports a framing fault as a log message of type 1, an error. It is a notification because a
// frame that could not be read gives no request id to answer.
std::vector<std::string> Server::Fault(std::string_view text) {
  json message = Notification("window/logMessage",
                              {{"type", 1}, {"message", "zarnlsp: " + std::string(text)}});
  return {Dump(message)};
}

// Returns the bodies to send for one message, in order; a notification may produce none.
// Exceptions from parsing and from the handlers are caught here, so a bad message does not end the
// server loop.
std::vector<std::string> Server::Handle(std::string_view body) {
  std::vector<json> out;
  json message;
  try {
    message = json::parse(body);
  } catch (const json::exception&) {
    // The id could not be read, and JSON-RPC answers such a message with a null id.
    return {Dump(ErrorResponse(nullptr, kParseError, "the message is not JSON"))};
  }
  if (message.is_array()) {
    return {Dump(ErrorResponse(nullptr, kInvalidRequest, "batches are not part of the protocol"))};
  }
  const json& method = Member(message, "method");
  const bool hasId = message.is_object() && message.contains("id");
  const json id = hasId ? message["id"] : json(nullptr);
  // An id must be a string or an integer. A message without one is a notification and passes this
  // test.
  if (!message.is_object() || !method.is_string() ||
      (hasId && !id.is_string() && !id.is_number_integer())) {
    if (message.is_object() && !method.is_string() && hasId &&
        (message.contains("result") || message.contains("error"))) {
      return {};  // a response to a request the server never sent
    }
    return {
        Dump(ErrorResponse(hasId && (id.is_string() || id.is_number_integer()) ? id : json(nullptr),
                           kInvalidRequest, "not a request or notification"))};
  }
  const std::string name = method.get<std::string>();
  const json& params = Member(message, "params");
  Session session(*state_, options_, out);
  try {
    // Exit is tested before the initialize check, so it works at any time; ExitStatus is read by
    // the loop afterwards.
    if (name == "exit") {
      exited_ = true;
      return {};
    }
    if (!state_->initialized && name != "initialize") {
      // Before initialize, requests are refused and notifications are dropped silently, since a
      // notification may not be answered.
      if (hasId)
        out.push_back(ErrorResponse(id, kServerNotInitialized, "the server is not initialized"));
    } else if (shutdown_ && hasId) {
      // After shutdown requests are refused, but notifications still reach the handlers below.
      out.push_back(ErrorResponse(id, kInvalidRequest, "the server is shutting down"));
    } else if (!hasId) {
      if (name == "textDocument/didOpen") {
        session.DidOpen(params);
      } else if (name == "textDocument/didChange") {
        session.DidChange(params);
      } else if (name == "textDocument/didClose") {
        session.DidClose(params);
      } else if (name == "textDocument/didSave") {
        session.DidSave(params);
      }
      // Every other notification ("initialized", "$/..." and the rest) needs nothing.
    } else {
      json result;
      if (name == "initialize") {
        // The catch below turns this into an error response, and the options and root from the
        // first initialize stay in force.
        if (state_->initialized) throw RequestError{kInvalidRequest, "initialize came twice"};
        result = session.Initialize(params);
      } else if (name == "shutdown") {
        // The flag takes effect with the next message; this request itself still gets its null
        // result.
        shutdown_ = true;
        result = nullptr;
      } else if (name == "textDocument/definition") {
        result = session.Definition(params);
      } else if (name == "textDocument/references") {
        result = session.References(params);
      } else if (name == "textDocument/documentHighlight") {
        result = session.Highlight(params);
      } else if (name == "textDocument/hover") {
        result = session.Hover(params);
      } else if (name == "textDocument/documentSymbol") {
        result = session.DocumentSymbols(params);
      } else if (name == "workspace/symbol") {
        result = session.WorkspaceSymbols(params);
      } else if (name == "textDocument/completion") {
        result = session.Completion(params);
      } else if (name == "textDocument/signatureHelp") {
        result = session.SignatureHelp(params);
      } else if (name == "textDocument/prepareRename") {
        result = session.PrepareRename(params);
      } else if (name == "textDocument/rename") {
        result = session.Rename(params);
      } else if (name == "textDocument/inlayHint") {
        result = session.InlayHints(params);
      } else if (name == "textDocument/formatting") {
        result = session.Formatting(params);
      } else {
        throw RequestError{kMethodNotFound, "unknown method " + name};
      }
      // The response is added after the handler has returned, so a request whose handler throws
      // gets an error response and not both.
      out.push_back(Response(id, std::move(result)));
    }
  } catch (const RequestError& e) {
    // A failed notification leaves no trace for the client, because without an id there is nothing
    // to answer.
    if (hasId) out.push_back(ErrorResponse(id, e.code, e.message));
  } catch (const std::exception& e) {
    // Errors from the JSON library, the assembler or the standard library end up here, and the
    // server goes on with the next message.
    if (hasId)
      out.push_back(ErrorResponse(id, kInternalError, std::string("internal error: ") + e.what()));
  }
  std::vector<std::string> bodies;
  bodies.reserve(out.size());
  for (const json& j : out) bodies.push_back(Dump(j));
  return bodies;
}

}  // namespace zarn::lsp
