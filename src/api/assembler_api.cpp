/*
 * Runs one assembly in option mode and gathers its events into a single result for programs to
 * read. Assemble completes the options, checks them and hands the driver a Collector, whose
 * callbacks append to the result as the run goes on. StatementRead sets the current statement, and
 * the bytes, diagnostics and symbol look-ups that follow are tied to it by index. Look-ups pile up
 * under their packed name until ModuleEnded moves them into the module's symbols and clears them.
 * Columns count from 1, and an end column is one past the last character.
 */
#include "api/assembler_api.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "driver/driver.h"
#include "driver/options.h"
#include "source/file_search.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/observer.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"

namespace zarn::api {

namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::string NameText(const Name6& name) { return Trimmed(View(name)); }

/// The statement text of the line buffer, without trailing blanks.
std::string LineText(const Scanner& scan) {
  // Index 0 of the buffer is skipped: column n of the line is lineBuffer[n], and index n - 1 of
  // the string returned here.
  return std::string(scan.lineBuffer + 1, static_cast<std::size_t>(LineTextLength(scan)));
}

// The absolute flag wins over the section. A null section stands for the program section, and
// reads "program" even when that has no record.
std::string SectionName(const LocationState& loc, bool absolute, const SectionRecord* section) {
  if (absolute) return "absolute";
  if (section == nullptr) section = ProgramSection(loc);
  if (section == nullptr || section->kind == SectionKind::kProgram) return "program";
  if (section->kind == SectionKind::kData) return "data";
  return "common " + NameText(section->name);
}

bool IsNameChar(char c) {
  // Lower-case letters are not name characters here, so FindName takes one beside a match as a
  // boundary.
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == ';';
}

/// The column range of `name` standing whole in `text` (the first such), from
/// column `from` on; {0, 0} when it does not.
std::pair<int, int> FindName(std::string_view text, std::string_view name, int from = 1) {
  if (name.empty()) return {0, 0};
  // A match inside a longer name moves the search on by one character. For A1 in "A12,A1" the hit
  // at index 0 fails on the 2 behind it, and the one at index 4 gives {5, 7}. A start beyond the
  // text simply finds nothing.
  for (std::size_t at = static_cast<std::size_t>(std::max(from, 1) - 1);
       (at = text.find(name, at)) != std::string_view::npos; ++at) {
    const bool before = at == 0 || !IsNameChar(text[at - 1]);
    const std::size_t end = at + name.size();
    const bool after = end >= text.size() || !IsNameChar(text[end]);
    if (before && after) return {static_cast<int>(at) + 1, static_cast<int>(end) + 1};
  }
  return {0, 0};
}

/// The columns of the mnemonic field of a statement: after the label field and
/// the blanks that follow it. {1, 1} on a line without one.
std::pair<int, int> MnemonicColumns(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;  // the label
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  // Without a mnemonic the range is the whole line and at least one column wide: a lone START
  // gives {1, 6}, an empty text {1, 2}.
  if (end == at) return {1, std::max<int>(2, static_cast<int>(text.size()) + 1)};
  return {static_cast<int>(at) + 1, static_cast<int>(end) + 1};
}

/// The columns from the first character that is not a blank to the end of the text.
std::pair<int, int> TextColumns(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at == text.size()) return {1, 1};
  return {static_cast<int>(at) + 1, static_cast<int>(text.size()) + 1};
}

/// The parameters of a $MACRO line: the names of its operand field.
std::vector<std::string> MacroParameters(std::string_view text) {
  std::vector<std::string> out;
  const std::size_t word = text.find("$MACRO");
  if (word == std::string_view::npos) return out;
  // Skips the six characters of $MACRO itself. The operand field ends at the first blank, so a
  // remark after it adds no parameters.
  std::size_t at = word + 6;
  while (at < text.size() && text[at] == ' ') ++at;
  std::string current;
  for (; at < text.size() && text[at] != ' ' && text[at] != '\t'; ++at) {
    if (text[at] == ',') {
      // Empty operands are dropped, not kept as empty names: "V,,W" gives two parameters.
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current.push_back(text[at]);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

/// Collects the structured result while pass 2 runs.
class Collector final : public AssemblyObserver {
 public:
  explicit Collector(AssemblyResult& result) : r_(result) {}

  void StatementRead(const RunView& as, bool generated) override {
    if (moduleStart_ < 0) moduleStart_ = static_cast<int>(r_.statements.size());
    Statement s;
    s.generated = generated;
    s.text = LineText(as.scan);
    // Provisional: the first BytesListed for this statement replaces it with the listed address.
    s.location = as.loc.locationCounter;
    s.section = SectionName(as.loc, as.loc.absoluteMode, as.loc.currentSection);
    const SourceStack& src = as.sources;
    if (generated && !calls_.empty() && !src.expansions.empty()) {
      // The outermost call's statement knows its file already.
      s.file = r_.statements[static_cast<std::size_t>(outerCall_)].file;
      s.line = src.expansions.front().callOrigin.line;
      // The line is that of the outermost call, but the link goes to the innermost, so the
      // expansion lists form a tree. If a macro A calls B, a line from B shows the line where A
      // was called and hangs under the call of B.
      s.call = calls_.back();
    } else {
      s.file = FileIndex(src.slotName[src.statementSlot]);
      s.line = src.slotLine[src.statementSlot];
    }
    // Taken before the push, so it is the index the statement is about to get; the parent's
    // expansion list records the same number.
    current_ = static_cast<int>(r_.statements.size());
    if (s.call >= 0) r_.statements[static_cast<std::size_t>(s.call)].expansion.push_back(current_);
    r_.statements.push_back(std::move(s));
  }

  void CallBegun(const RunView&) override {
    // The statement read last is the call itself, so CallBegun must come before the first
    // generated statement is read.
    calls_.push_back(current_);
    if (calls_.size() == 1 && current_ >= 0) outerCall_ = current_;
  }

  void CallEnded(const RunView&) override {
    if (calls_.empty()) return;
    // Makes the call current again, so that bytes or diagnostics reported after its expansion go
    // to the call and not to the last generated line.
    current_ = calls_.back();
    calls_.pop_back();
  }

  void BytesListed(const RunView&, std::uint16_t location, int count,
                   std::uint16_t value) override {
    if (current_ < 0) return;
    Statement& s = r_.statements[static_cast<std::size_t>(current_)];
    // Only the first listing sets the address; later ones for the same statement just add bytes.
    if (!s.hasLocation) {
      s.hasLocation = true;
      s.location = location;
    }
    // The high byte goes first: 0x12AB with count 2 adds 0x12, 0xAB, and with count 1 only 0xAB. A
    // count of 0 sets the location and adds nothing.
    if (count == 2) s.bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    if (count >= 1) s.bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  }

  void DiagnosticListed(const RunView&, const DiagnosticRecord& record) override {
    Diagnostic d;
    // Assigns the inherited part as a whole, so a field added to DiagnosticRecord is carried over
    // without a change here. The statement stays -1 for a diagnostic that comes before the first
    // statement.
    static_cast<DiagnosticRecord&>(d) = record;
    d.statement = current_;
    r_.diagnostics.push_back(std::move(d));
  }

  void SymbolLookedUp(const RunView& as, const SymbolEntry&, const Name6& name,
                      bool asUse) override {
    Occurrence o;
    o.statement = current_;
    std::string_view text = View(name);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const Scanner& scan = as.scan;
    const SourceStack& src = as.sources;
    o.definition = !asUse && scan.hasLabel && SameName(scan.labelName, name);
    std::vector<Occurrence>& list = occurrences_[PackName(name)];
    if (!src.expansions.empty()) {
      o.generated = true;
      o.place = CallPlace(as);
      // A name written in the call narrows the place to it; otherwise the mnemonic stands. For "
      // SHOW   COUNT", a look-up of COUNT gets columns 15 to 20, and a name found only in the
      // macro body gets 8 to 12.
      const auto [from, to] = FindName(CallText(), text);
      if (from > 0) {
        o.place.column = from;
        o.place.endColumn = to;
      }
    } else {
      o.place.line = src.slotLine[src.statementSlot];
      const std::string_view line(scan.lineBuffer + 1,
                                  static_cast<std::size_t>(LineTextLength(scan)));
      // The tries run from the most exact to the roughest, and the order matters. Column 0 means
      // not found, since real columns start at 1; the last try covers the text of the line, so a
      // place always results.
      std::pair<int, int> at{0, 0};
      if (o.definition) {
        at = {1, 1 + static_cast<int>(text.size())};
      } else if (scan.tokenKind == Token::kName && SameName(scan.tokenName, name)) {
        // Starting at the token keeps a second use of a name in one line apart from the first.
        at = FindName(line, text, scan.tokenStart);
      }
      // Looks to the right of the label first, so that a use is not placed on a label of the same
      // name.
      if (at.first == 0) at = FindName(line, text, MnemonicColumns(line).first);
      if (at.first == 0) at = FindName(line, text);
      if (at.first == 0) at = TextColumns(line);
      o.place.column = at.first;
      o.place.endColumn = at.second;
      // A statement can look a name up more than once (the label check of pass 2,
      // the operand forms tried in turn): one place is one occurrence.
      if (!list.empty() && list.back().statement == o.statement &&
          list.back().place.line == o.place.line && list.back().place.column == o.place.column) {
        return;
      }
      // The check above can do without the file, because a statement stands in a single file.
      o.place.file = src.slotName[src.statementSlot];
    }
    // A generated line's occurrence stands at its call: the call's other look-ups of
    // the name (its arguments, the generated lines before) may have put it there.
    int looked = 0;
    // Looks back over at most eight occurrences, which bounds the work for a name used very often;
    // an equal place further back is not noticed.
    for (auto seen = list.rbegin(); seen != list.rend() && looked < 8; ++seen, ++looked) {
      if (seen->place.column == o.place.column && seen->place.line == o.place.line &&
          seen->place.file == o.place.file) {
        return;
      }
    }
    list.push_back(std::move(o));
  }

  void MacroDefined(const RunView& as, const Name6& name, const std::string& file, int line,
                    const std::string& text) override {
    Macro m;
    m.name = NameText(name);
    // An empty file name means the definition is in the source being read, so place and parameters
    // come from the current statement. Otherwise it came from a library, and the caller passes its
    // line and text.
    if (file.empty()) {
      const SourceStack& src = as.sources;
      m.definition.file = src.slotName[src.statementSlot];
      m.definition.line = src.slotLine[src.statementSlot];
      m.parameters = MacroParameters(LineText(as.scan));
    } else {
      m.definition.file = file;
      m.definition.line = line;
      m.library = file;
      m.parameters = MacroParameters(text);
    }
    m.definition.column = 1;
    m.definition.endColumn = 1 + static_cast<int>(m.name.size());
    // Name, file and line must agree for a repeat to be dropped, so a redefinition on another line
    // is kept as a macro of its own.
    for (const Macro& seen : r_.macros) {
      if (seen.name == m.name && seen.definition.file == m.definition.file &&
          seen.definition.line == m.definition.line) {
        return;
      }
    }
    r_.macros.push_back(std::move(m));
  }

  void ModuleEnded(const RunView& as) override {
    const std::string module = Trimmed(View(as.module.moduleName));
    Module mod;
    mod.name = module;
    // A module without statements gets an empty range, with start equal to end, and so no file or
    // lines.
    mod.firstStatement = moduleStart_ < 0 ? static_cast<int>(r_.statements.size()) : moduleStart_;
    mod.endStatement = static_cast<int>(r_.statements.size());
    const int file = mod.firstStatement < mod.endStatement
                         ? r_.statements[static_cast<std::size_t>(mod.firstStatement)].file
                         : -1;
    if (file >= 0) mod.file = r_.files[static_cast<std::size_t>(file)];
    for (int i = mod.firstStatement; i < mod.endStatement; ++i) {
      Statement& s = r_.statements[static_cast<std::size_t>(i)];
      s.module = module;
      if (s.generated || s.file != file) continue;
      if (mod.firstLine == 0) mod.firstLine = s.line;
      mod.lastLine = s.line;
    }
    r_.modules.push_back(mod);
    moduleStart_ = -1;

    for (SymbolEntry* head : as.symbols.heads) {
      // Symbols come out in the order of the table's chains, not by name or value.
      for (const SymbolEntry* e = head; e != nullptr; e = e->link) {
        if (e->kind == zarn::SymbolKind::kRegister) continue;
        r_.symbols.push_back(Describe(as, *e, module));
      }
    }
    // Must follow the loop above, which moves occurrences out of these lists. Without it, the next
    // module's symbols would inherit look-ups of equal names.
    occurrences_.clear();
    for (const std::string& name : as.search.filesRead) {
      if (std::find(r_.filesRead.begin(), r_.filesRead.end(), name) == r_.filesRead.end()) {
        r_.filesRead.push_back(name);
      }
    }
  }

 private:
  /// The index of `name` in the result's files, added when it is new. Consecutive
  /// statements nearly always stand in the same file.
  int FileIndex(const std::string& name) {
    if (lastFile_ >= 0 && r_.files[static_cast<std::size_t>(lastFile_)] == name) return lastFile_;
    auto it = std::find(r_.files.begin(), r_.files.end(), name);
    // Adding may reallocate the vector, so the iterator is taken anew from insert before the index
    // is worked out.
    if (it == r_.files.end()) it = r_.files.insert(r_.files.end(), name);
    lastFile_ = static_cast<int>(it - r_.files.begin());
    return lastFile_;
  }

  /// The outermost call of the statement in hand, narrowed to its mnemonic.
  Place CallPlace(const RunView& as) const {
    const SourceStack& src = as.sources;
    Place p;
    if (src.expansions.empty()) return p;
    const ExpansionLevel& outer = src.expansions.front();
    p.file = PlaceFileName(src, outer.callSlot, outer.callOrigin.file);
    p.line = outer.callOrigin.line;
    const auto [from, to] = MnemonicColumns(CallText());
    p.column = from;
    p.endColumn = to;
    return p;
  }

  std::string_view CallText() const {
    if (outerCall_ < 0) return {};
    // The view points into r_.statements and must not be kept across StatementRead, which may move
    // the strings as the vector grows.
    return r_.statements[static_cast<std::size_t>(outerCall_)].text;
  }

  Symbol Describe(const RunView& as, const SymbolEntry& e, const std::string& module) {
    Symbol s;
    s.name = NameText(e.name);
    s.module = module;
    s.value = e.value;
    s.absolute = e.isAbsolute;
    s.exported = e.attrDef;
    switch (e.kind) {
      case zarn::SymbolKind::kExternal:
        s.kind = api::SymbolKind::kExternal;
        s.section = "external";
        break;
      case zarn::SymbolKind::kUndefined:
        s.kind = api::SymbolKind::kUndefined;
        break;
      default:
        s.kind = e.predefined ? api::SymbolKind::kPredefined : api::SymbolKind::kLabel;
        s.section = SectionName(as.loc, e.isAbsolute, e.section);
        break;
    }
    auto it = occurrences_.find(PackName(e.name));
    if (it == occurrences_.end()) return s;
    for (Occurrence& o : it->second) {
      // The first definition becomes the symbol's definition; a later one is listed among the
      // references. Both are moved out of the map, so a name can be described only once per
      // module.
      if (o.definition && !s.hasDefinition) {
        s.hasDefinition = true;
        s.definition = std::move(o);
        const int at = s.definition.statement;
        if (s.kind == api::SymbolKind::kLabel && at >= 0) {
          const std::string& text = r_.statements[static_cast<std::size_t>(at)].text;
          const auto [from, to] = MnemonicColumns(text);
          // Turns columns back into an index and a length: in "COUNT  EQU    >12" the range {8,
          // 11} gives substr(7, 3), which is EQU. The text is that of the defining statement, even
          // when a macro generated it.
          const std::string_view word = std::string_view(text).substr(
              static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
          if (word == "EQU") s.kind = api::SymbolKind::kConstant;
        }
      } else {
        s.references.push_back(std::move(o));
      }
    }
    return s;
  }

  AssemblyResult& r_;
  // Statements are held by index and not by pointer, since the vector moves them as it grows; -1
  // means none.
  int current_ = -1;
  int outerCall_ = -1;
  int moduleStart_ = -1;
  int lastFile_ = -1;
  std::vector<int> calls_;
  std::unordered_map<std::uint64_t, std::vector<Occurrence>> occurrences_;  // by packed name
};

}  // namespace

AssemblyResult Assemble(const Request& request, Host& host) {
  AssemblyResult result;
  std::vector<std::string> args = request.options;
  args.emplace_back("-q");
  // By the usual convention, "--" ends the options, so a source name that starts with a dash is
  // still taken as a file.
  args.emplace_back("--");
  args.push_back(request.source);
  ParsedOptions parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    result.usageError = parsed.error;
    result.exitStatus = kExitUsage;
    return result;
  }
  // Options can be valid and still ask for something other than an assembly; that counts as a
  // usage error too, and nothing is run.
  if (parsed.settings.action != OptionSettings::Action::kAssemble) {
    result.usageError = "the options ask for no assembly";
    result.exitStatus = kExitUsage;
    return result;
  }
  result.statements.reserve(request.statementsExpected);
  Collector collector(result);
  // Puts the main source first, even if the run stops early; the duplicate check in ModuleEnded
  // keeps it from being listed twice.
  result.filesRead.push_back(request.source);
  result.exitStatus = RunOptionMode(parsed.settings, host, request.limits, &collector);
  return result;
}

const char* KindName(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::kLabel:
      return "label";
    case SymbolKind::kConstant:
      return "constant";
    case SymbolKind::kExternal:
      return "external";
    case SymbolKind::kPredefined:
      return "predefined";
    case SymbolKind::kUndefined:
      // Leaves the switch for the shared return, which also serves a value outside the
      // enumeration.
      break;
  }
  return "undefined";
}

}  // namespace zarn::api
