// The memory description read line by line: regions first, so that a place or
// checksum statement may name a region described further down; every fault is
// collected with its line and reported in line order.
#include "link/memory_description.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "link/checksums.h"
#include "link/messages.h"

namespace zarn::link {

namespace {

// The text is taken by value, so the caller's string stays as it was. The cast to unsigned char
// matters because std::toupper is undefined for negative values, which a plain char above 0x7F may
// have.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// At least four digits, so 0x800 prints as 0x0800 while 0x10000 still shows all five. The longest
// result, ten characters and the terminator, fits the buffer.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Neither '-' nor '=' can be part of a region name. Memory and Place rely on this to spot an
// option standing where a name belongs, and Checksum to tell a range from a region.
bool IsRegionName(const std::string& name) {
  if (name.empty() || !(IsLetter(name[0]) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

/// A symbol as the assembler names one: a letter, then letters or digits, at most 6.
bool IsSymbolName(const std::string& name) {
  if (name.empty() || name.size() > 6 || !IsLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return IsLetter(c) || IsDigit(c); });
}

// Both pads and cuts: "AB" gets four trailing blanks, and anything past six characters is dropped,
// so callers check the length first.
std::string Padded6(std::string name) {
  name.resize(6, ' ');
  return name;
}

// Blank lines are never stored, so words[0], the keyword, can be read without a check.
struct Statement {
  int line = 0;
  std::vector<std::string> words;
};

// hasValue keeps "reserved" apart from "reserved=", which both leave value empty.
struct Option {
  std::string key;  // lower case
  std::string value;
  bool hasValue = false;
};

// Checks statements one at a time and adds the sound ones to the description. Every Memory call
// must come before the first Place or Checksum, because those look names up among the regions
// already accepted; Finish comes last and hands over the errors.
class Reader {
 public:
  // Both arguments are kept as references, so they must outlive the reader.
  Reader(const std::string& file, MemoryDescription& description)
      : file_(file), description_(description) {}

  // The line number is stored beside the finished text so that Finish can sort without parsing the
  // message.
  void Error(int line, const std::string& text) {
    errors_.emplace_back(line, file_ + ":" + std::to_string(line) + ": " + text);
  }

  /// The options of `statement` from word `first` on; false after an error.
  bool Options(const Statement& statement, size_t first, const char* keyword,
               std::initializer_list<std::string_view> known, std::vector<Option>& out) {
    // A bad word is reported and skipped, not fatal, so one pass shows all the option faults of a
    // statement. The good options still reach `out`.
    bool ok = true;
    for (size_t i = first; i < statement.words.size(); ++i) {
      const std::string& word = statement.words[i];
      const size_t equals = word.find('=');
      Option option;
      // The split is at the first '=', so file=a=b.bin gives the value a=b.bin. Without '=' the
      // position is npos and substr takes the whole word as the key.
      option.key = Lower(word.substr(0, equals));
      option.hasValue = equals != std::string::npos;
      if (option.hasValue) option.value = word.substr(equals + 1);
      if (std::find(known.begin(), known.end(), option.key) == known.end()) {
        Error(statement.line, Text(Message::kMemUnknownOption, {word, keyword}));
        ok = false;
        continue;
      }
      const bool flag = option.key == "reserved";
      if (flag && option.hasValue) {
        Error(statement.line, Text(Message::kMemUnknownOption, {word, keyword}));
        ok = false;
        continue;
      }
      if (!flag && (!option.hasValue || option.value.empty())) {
        Error(statement.line, Text(Message::kMemMissingValue, {option.key}));
        ok = false;
        continue;
      }
      // Only accepted options are in `out`, so a first attempt rejected above does not make a
      // later correct one count as a repeat.
      if (std::any_of(out.begin(), out.end(),
                      [&](const Option& o) { return o.key == option.key; })) {
        Error(statement.line, Text(Message::kMemOptionTwice, {option.key}));
        ok = false;
        continue;
      }
      out.push_back(option);
    }
    return ok;
  }

  std::optional<std::uint32_t> Number(int line, const std::string& text, const char* what,
                                      std::uint32_t max, const char* maxText) {
    // Parsing allows the full 32 bits and the limit is tested separately, so that a well-formed
    // but excessive value such as fill=0x100 is reported as too large and not as a bad number.
    std::uint32_t value = 0;
    if (!ParseNumber(text, 0xFFFFFFFF, value)) {
      Error(line, Text(Message::kMemBadNumber, {text, what}));
      return std::nullopt;
    }
    if (value > max) {
      Error(line, Text(Message::kMemNumberTooLarge, {what, text, maxText}));
      return std::nullopt;
    }
    return value;
  }

  // Adds a region only if the whole statement is sound. The option faults are reported together;
  // after that the first failing check ends the statement.
  void Memory(const Statement& s) {
    if (s.words.size() < 2 || s.words[1].find('=') != std::string::npos) {
      Error(s.line, Text(Message::kMemMissingWord, {"memory", "a region name"}));
      return;
    }
    Region region;
    region.name = Upper(s.words[1]);
    region.line = s.line;
    // RegionNamed stays silent about names in this set. A second statement for an accepted region
    // leaves its name here too, which does no harm because accepted regions are looked up first.
    failed_.insert(region.name);  // until it is taken
    if (!IsRegionName(region.name)) {
      Error(s.line, Text(Message::kMemBadRegionName, {s.words[1]}));
      return;
    }
    std::vector<Option> given;
    bool ok =
        Options(s, 2, "memory", {"start", "size", "fill", "file", "format", "reserved"}, given);
    // Optional, because start=0 is a valid address and must differ from a missing start=.
    std::optional<std::uint32_t> start;
    std::optional<std::uint32_t> size;
    std::optional<std::string> format;
    for (const Option& o : given) {
      if (o.key == "start") {
        start = Number(s.line, o.value, "start=", 0xFFFF, "0xFFFF");
        ok &= start.has_value();
      } else if (o.key == "size") {
        size = Number(s.line, o.value, "size=", 0x10000, "0x10000");
        ok &= size.has_value();
      } else if (o.key == "fill") {
        const auto fill = Number(s.line, o.value, "fill=", 0xFF, "0xFF");
        ok &= fill.has_value();
        // The fallback only fills the gap after a bad number; `ok` is already false then and the
        // region is dropped.
        region.fill = static_cast<std::uint8_t>(fill.value_or(0xFF));
      } else if (o.key == "file") {
        region.file = o.value;
      } else if (o.key == "format") {
        format = o.value;
      } else if (o.key == "reserved") {
        region.reserved = true;
      }
    }
    if (!ok) return;
    if (!start || !size) {
      Error(s.line, Text(Message::kMemRegionNeeds, {region.name, !start ? "start=" : "size="}));
      return;
    }
    region.start = *start;
    region.size = *size;
    if (region.size == 0) {
      Error(s.line, Text(Message::kMemEmptyRegion, {region.name}));
      return;
    }
    // The sum may equal 0x10000: start 0xC000 with size 0x4000 ends exactly at the top, while size
    // 0x4001 is refused. Number has capped both values, so the addition cannot wrap.
    if (region.start + region.size > 0x10000) {
      Error(s.line, Text(Message::kMemPastTop,
                         {region.name, Hex(region.start), std::to_string(region.size)}));
      return;
    }
    if (format && region.file.empty()) {
      Error(s.line, Text(Message::kMemFormatWithoutFile, {region.name}));
      return;
    }
    if (!region.file.empty()) {
      if (region.reserved) {
        Error(s.line, Text(Message::kMemReservedFile, {region.name}));
        return;
      }
      if (format) {
        const std::string f = Lower(*format);
        if (f == "bin") {
          region.format = Format::kBin;
        } else if (f == "ihex") {
          region.format = Format::kIhex;
        } else if (f == "srec") {
          region.format = Format::kSrec;
        } else {
          Error(s.line, Text(Message::kMemBadFormat, {*format}));
          return;
        }
      } else {
        // By the extension as for -o; a region image is never an object module.
        region.format = FormatForName(region.file);
        if (region.format == Format::kMpo) region.format = Format::kIhex;
      }
    }
    // Only accepted regions are compared, so a rejected statement causes no follow-up clashes.
    for (const Region& other : description_.regions) {
      if (other.name == region.name) {
        Error(s.line, Text(Message::kMemRegionTwice, {region.name, std::to_string(other.line)}));
        return;
      }
      // Two inclusive ranges meet when each starts no later than the other ends. 0x8000-0x9FFF and
      // 0xA000-0xBFFF may adjoin, since 0xA000 <= 0x9FFF is false.
      if (region.start <= other.Last() && other.start <= region.Last()) {
        Error(s.line, Text(Message::kMemRegionsOverlap,
                           {region.name, Hex(region.start) + "-" + Hex(region.Last()), other.name,
                            Hex(other.start) + "-" + Hex(other.Last())}));
        return;
      }
      if (!region.file.empty() && other.file == region.file) {
        Error(s.line, Text(Message::kMemFileTwice, {other.name, region.name, region.file}));
        return;
      }
    }
    if (FindRegion(description_, region.name) < 0) failed_.erase(region.name);
    description_.regions.push_back(region);
  }

  /// The region named `name` for a statement at `line`; -1 after an error.
  int RegionNamed(int line, const std::string& name, bool sectionsGoThere) {
    const int r = FindRegion(description_, name);
    if (r < 0 && failed_.count(Upper(name))) return -1;  // its own line has the error
    // After the error the function goes on to return r, which is -1 here.
    if (r < 0) {
      Error(line, Text(Message::kMemUnknownRegion, {name}));
    } else if (sectionsGoThere && description_.regions[r].reserved) {
      Error(line, Text(Message::kMemReservedPlace, {description_.regions[r].name}));
      return -1;
    }
    return r;
  }

  // Leaves `out` untouched when the name is malformed; Place recognises the failure by the entry
  // still being empty.
  void Symbol(int line, const std::string& name, std::string& out) {
    const std::string upper = Upper(name);
    if (!IsSymbolName(upper)) {
      Error(line, Text(Message::kMemBadSymbol, {name}));
      return;
    }
    out = Padded6(upper);
    // emplace keeps the first entry, so the message names the line where the symbol was first
    // used. The names of one define= are checked against each other as well.
    auto [it, added] = symbols_.emplace(out, line);
    if (!added) Error(line, Text(Message::kMemSymbolTwice, {upper, std::to_string(it->second)}));
  }

  // Turns a place statement into a Placement whose regions are indexes into description_.regions.
  // They stay valid because no region is added once the place statements are being read.
  void Place(const Statement& s) {
    // An '=' in either word means a name was left out, as in "place data align=16".
    if (s.words.size() < 3 || s.words[1].find('=') != std::string::npos ||
        s.words[2].find('=') != std::string::npos) {
      Error(s.line, Text(Message::kMemMissingWord, {"place", "a section and a region"}));
      return;
    }
    Placement placement;
    placement.line = s.line;
    const std::string section = Upper(s.words[1]);
    if (section == "PROGRAM" || section == "DATA" || section == "COMMON") {
      placement.kind = section == "PROGRAM" ? SectionKind::kProgram
                       : section == "DATA"  ? SectionKind::kData
                                            : SectionKind::kCommon;
      // Thirteen is the seven characters of "COMMON:" plus a name of up to six; a longer name
      // would be cut by Padded6 and could match another block.
      placement.what = Lower(section) + " sections";
    } else if (section.rfind("COMMON:", 0) == 0 && section.size() <= 13) {
      std::string name = section.substr(7);
      if (name.empty()) name = "$BLANK";
      placement.kind = SectionKind::kCommon;
      placement.common6 = Padded6(name);
      placement.what = "common " + name;
    } else {
      Error(s.line, Text(Message::kMemBadSection, {s.words[1]}));
      return;
    }
    // A failed lookup does not return at once, so that faults in the options of the same line are
    // reported too.
    placement.region = RegionNamed(s.line, s.words[2], true);
    std::vector<Option> given;
    bool ok = Options(s, 3, "place", {"load", "align", "define"}, given);
    ok &= placement.region >= 0;
    for (const Option& o : given) {
      if (o.key == "load") {
        placement.loadRegion = RegionNamed(s.line, o.value, true);
        ok &= placement.loadRegion >= 0;
      } else if (o.key == "align") {
        // The limit is the largest 32-bit value, so the too-large message cannot arise and its
        // text is left empty; the real limit is tested next.
        const auto align = Number(s.line, o.value, "align=", 0xFFFFFFFF, "");
        // A power of two shares no bit with its predecessor: 0x100 & 0xFF is 0, but 0x180 & 0x17F
        // is 0x100. Zero needs its own test, as it would pass this one.
        if (align && (*align == 0 || *align > 0x8000 || (*align & (*align - 1)) != 0)) {
          Error(s.line, Text(Message::kMemBadAlign, {o.value}));
          ok = false;
        } else if (align) {
          placement.align = *align;
        } else {
          ok = false;
        }
      } else if (o.key == "define") {
        std::vector<std::string> names;
        size_t from = 0;
        // Cuts at each comma, with the rest added after the loop. "A,,C" therefore yields three
        // names, and Symbol rejects the empty one.
        for (size_t comma; (comma = o.value.find(',', from)) != std::string::npos;
             from = comma + 1) {
          names.push_back(o.value.substr(from, comma - from));
        }
        names.push_back(o.value.substr(from));
        if (names.size() != 3) {
          Error(s.line, Text(Message::kMemBadDefine, {o.value}));
          ok = false;
          continue;
        }
        for (size_t i = 0; i < 3; ++i) Symbol(s.line, names[i], placement.define[i]);
        ok &= std::all_of(placement.define.begin(), placement.define.end(),
                          [](const std::string& n) { return !n.empty(); });
      }
    }
    if (!ok) return;
    for (const Placement& other : description_.placements) {
      // Comparing common6 as well lets a placement for one named common stand beside the one for
      // common sections in general.
      if (other.kind == placement.kind && other.common6 == placement.common6) {
        Error(s.line, Text(Message::kMemPlacedTwice, {placement.what, std::to_string(other.line)}));
        return;
      }
    }
    description_.placements.push_back(placement);
  }

  // Stops at the first fault, unlike Place. Both forms of the last word, a region or a range, end
  // up as inclusive bounds in lo and hi.
  void Checksum(const Statement& s) {
    if (s.words.size() < 4) {
      Error(s.line, Text(Message::kMemMissingWord,
                         {"checksum", "a symbol, an algorithm and a region or range"}));
      return;
    }
    if (s.words.size() > 4) {
      Error(s.line, Text(Message::kMemExtraWord, {s.words[4], "checksum"}));
      return;
    }
    ChecksumRule rule;
    rule.line = s.line;
    const std::string upper = Upper(s.words[1]);
    if (!IsSymbolName(upper)) {
      Error(s.line, Text(Message::kMemBadSymbol, {s.words[1]}));
      return;
    }
    rule.symbol6 = Padded6(upper);
    if (!ChecksumByName(s.words[2], rule.kind)) {
      Error(s.line, Text(Message::kMemBadAlgorithm, {s.words[2]}));
      return;
    }
    const std::string& where = s.words[3];
    // The search starts at the second character, so a leading '-' does not split the word.
    // "0x8000-0xFFFD" splits at index 6 into its two bounds.
    const size_t dash = where.find('-', 1);
    if (dash != std::string::npos) {
      std::uint32_t lo = 0;
      std::uint32_t hi = 0;
      if (!ParseNumber(where.substr(0, dash), 0xFFFF, lo) ||
          !ParseNumber(where.substr(dash + 1), 0xFFFF, hi) || lo > hi) {
        Error(s.line, Text(Message::kMemBadRange, {where}));
        return;
      }
      rule.lo = lo;
      rule.hi = hi;
    } else {
      // Passing false lets a reserved region through, so that the check below can report it with
      // the message meant for checksums.
      rule.region = RegionNamed(s.line, where, false);
      if (rule.region < 0) return;
      const Region& r = description_.regions[rule.region];
      if (r.reserved) {
        Error(s.line, Text(Message::kMemReservedChecksum, {r.name}));
        return;
      }
      rule.lo = r.start;
      rule.hi = r.Last();
    }
    for (const ChecksumRule& other : description_.checksums) {
      if (other.symbol6 == rule.symbol6) {
        Error(s.line, Text(Message::kMemChecksumTwice, {upper, std::to_string(other.line)}));
        return;
      }
    }
    description_.checksums.push_back(rule);
  }

  // Appends to `errors` without clearing it. The result depends only on what this reader found.
  bool Finish(std::vector<std::string>& errors) {
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Moving the texts out leaves the pairs in place, so errors_.empty() below still tells whether
    // there were errors.
    for (auto& [line, text] : errors_) errors.push_back(std::move(text));
    return errors_.empty();
  }

 private:
  const std::string& file_;
  MemoryDescription& description_;
  std::vector<std::pair<int, std::string>> errors_;
  std::map<std::string, int> symbols_;  // define= names and their lines
  std::set<std::string> failed_;        // regions whose memory statement was rejected
};

}  // namespace

// Gives the index of the region or -1. The case of `name` does not matter, because Memory stores
// region names in upper case.
int FindRegion(const MemoryDescription& description, const std::string& name) {
  const std::string upper = Upper(name);
  for (size_t r = 0; r < description.regions.size(); ++r) {
    if (description.regions[r].name == upper) return static_cast<int>(r);
  }
  return -1;
}

// Regions accepted by Memory do not overlap, so the first match is the only one.
int RegionAt(const MemoryDescription& description, std::uint32_t address) {
  for (size_t r = 0; r < description.regions.size(); ++r) {
    if (description.regions[r].Holds(address)) return static_cast<int>(r);
  }
  return -1;
}

// Reads in two passes, memory statements first and the rest after. On false the description may
// already hold the statements that were accepted, so callers must go by the result.
bool ReadMemoryDescription(Host& host, const std::string& name, MemoryDescription& description,
                           std::vector<std::string>& errors) {
  description.file = name;
  std::string reason;
  std::unique_ptr<InputFile> in = host.OpenRead(name, NulName::kOrdinary, nullptr, &reason);
  if (!in) {
    errors.push_back("zarnlink: " + WithReason(Text(Message::kCannotOpen, {name}), reason));
    return false;
  }
  std::vector<Statement> statements;
  std::string_view text;
  for (int line = 1; in->NextLine(text); ++line) {
    // A '#' starts a comment even inside a word: file=a#b.bin is read as file=a. Without one, find
    // gives npos and the whole line is kept.
    const std::string_view content = text.substr(0, text.find('#'));
    Statement statement;
    statement.line = line;
    size_t i = 0;
    while (i < content.size()) {
      while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
      const size_t start = i;
      while (i < content.size() && !std::isspace(static_cast<unsigned char>(content[i]))) ++i;
      // The word is copied into its own string, so it does not depend on the line buffer once the
      // next line is read.
      if (i > start) statement.words.emplace_back(content.substr(start, i - start));
    }
    if (!statement.words.empty()) statements.push_back(std::move(statement));
  }
  Reader reader(name, description);
  // These point into `statements`, which must not grow or move from here on.
  std::vector<const Statement*> later;
  for (const Statement& s : statements) {
    const std::string keyword = Lower(s.words[0]);
    if (keyword == "memory") {
      reader.Memory(s);
    } else if (keyword == "place" || keyword == "checksum") {
      later.push_back(&s);
    } else {
      reader.Error(s.line, Text(Message::kMemUnknownStatement, {s.words[0]}));
    }
  }
  for (const Statement* s : later) {
    if (Lower(s->words[0]) == "place") {
      reader.Place(*s);
    } else {
      reader.Checksum(*s);
    }
  }
  return reader.Finish(errors);
}

}  // namespace zarn::link
