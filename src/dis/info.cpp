/*
 * Parses what the user knows about an image into a Knowledge, from info files with one statement
 * per line and from symbol files with one NAME = $XXXX per line. Both readers cut a line into
 * words with NextWord, which shortens the remaining text as it goes, and check names and addresses
 * through IsSymbolName and ParseAddress. Entries are appended, so several files can be read into
 * the same Knowledge and their order is kept. The first malformed line ends the reading with its
 * number in the fault, while what earlier lines gave stays in place.
 */
#include "dis/info.h"

#include <cctype>

#include "dis/messages.h"
#include "link/options.h"

namespace zarn::dis {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// The next blank-separated word of `rest`, which loses it.
std::string_view NextWord(std::string_view& rest) {
  // With nothing but blanks left, both indexes reach the end and the word is empty; the callers
  // take that as a missing field.
  std::size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  std::size_t j = i;
  while (j < rest.size() && !IsBlank(rest[j])) ++j;
  const std::string_view word = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return word;
}

// Unlike NextWord, this also takes carriage returns as blanks, at both ends of the text.
std::string_view Stripped(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

/// The text of a field, with a comment (a '#' at the start or after a blank) cut off.
std::string_view WithoutComment(std::string_view text) {
  // A '#' inside a word does not start a comment: "0xF000#1" stays whole, "0xF000 #1" is cut after
  // the blank.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && (i == 0 || IsBlank(text[i - 1]))) return text.substr(0, i);
  }
  return text;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || c == '$' || c == ';'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Statement {
  std::string_view word;
  RangeKind kind;
};
// The statements that share the LO-HI form. ReadInfoFile looks a word up here first, so a new kind
// of range needs only a row, a RangeKind and the word in the kInfoStatement text.
constexpr Statement kRangeStatements[] = {
    {"code", RangeKind::kCode},
    {"bytes", RangeKind::kBytes},
    {"words", RangeKind::kWords},
    {"text", RangeKind::kText},
};

bool ParseRange(std::string_view text, InfoRange& range) {
  // The search starts at index 1 because LO needs at least one character. "0xF000-0xF0FF" splits
  // at index 6; equal ends are a valid range of one byte.
  const std::size_t dash = text.find('-', 1);
  if (dash == std::string_view::npos) return false;
  return ParseAddress(text.substr(0, dash), range.lo) &&
         ParseAddress(text.substr(dash + 1), range.hi) && range.lo <= range.hi;
}

std::string HexAddress(std::uint16_t address) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Takes the digits from the top nibble down: for 0x1A2B the shifts 12, 8, 4 and 0 give 1, A, 2
  // and B.
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(address >> shift) & 0xF];
  return text;
}

/// A label line's name, checked against the label lines before it.
bool AddLabel(Knowledge& knowledge, GivenName label, int line, InputFault& fault) {
  // Only one name at two addresses is refused. Two names for one address pass, and so does an
  // exact repeat, which is stored again.
  for (const GivenName& other : knowledge.labels) {
    if (other.name == label.name && other.address != label.address) {
      fault = {line, Text(Message::kNameTwice,
                          {label.name, HexAddress(other.address), HexAddress(label.address)})};
      return false;
    }
  }
  knowledge.labels.push_back(std::move(label));
  return true;
}

}  // namespace

bool ParseAddress(std::string_view text, std::uint16_t& address) {
  std::string number(text);
  // The '$' form is rewritten to the '>' form, which leaves the linker's number parser to handle a
  // single hexadecimal prefix. `address` is left untouched on failure.
  if (!number.empty() && number[0] == '$') number[0] = '>';
  std::uint32_t value = 0;
  if (!link::ParseNumber(number, 0xFFFF, value)) return false;
  address = static_cast<std::uint16_t>(value);
  return true;
}

bool IsSymbolName(std::string_view name) {
  if (name.empty() || name.size() > 6 || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsLetter(c) && !IsDigit(c)) return false;
  }
  if (name == "A" || name == "B") return false;
  // A lone "R" or "P" is a valid name, as is "R1X"; only digits alone after the letter make a
  // register.
  if ((name[0] == 'R' || name[0] == 'P') && name.size() >= 2) {
    bool digits = true;
    for (char c : name.substr(1)) digits = digits && IsDigit(c);
    if (digits) return false;  // R0 to R99999 and P0 to P99999 are registers
  }
  return true;
}

bool ReadInfoFile(InputFile& file, const std::string& name, Knowledge& knowledge,
                  InputFault& fault) {
  std::string_view raw;
  int line = 0;
  while (file.NextLine(raw)) {
    ++line;
    std::string_view rest = raw;
    const std::string_view word = NextWord(rest);
    if (word.empty() || word[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(line);
    bool handled = false;
    for (const Statement& s : kRangeStatements) {
      if (word != s.word) continue;
      handled = true;
      // Works on a copy of the view, so `rest` itself is not consumed in this loop.
      std::string_view fields = WithoutComment(rest);
      const std::string_view range = NextWord(fields);
      // Anything left after the range, once a comment is cut off, is an error and not silently
      // dropped.
      if (range.empty() || !Stripped(fields).empty()) {
        fault = {line, Text(Message::kInfoOperands, {word, "one range LO-HI"})};
        return false;
      }
      InfoRange r;
      r.kind = s.kind;
      if (!ParseRange(range, r)) {
        fault = {line, Text(Message::kInfoRange, {range})};
        return false;
      }
      knowledge.ranges.push_back(r);
    }
    if (handled) continue;
    if (word == "entry") {
      std::string_view fields = WithoutComment(rest);
      const std::string_view at = NextWord(fields);
      std::uint16_t address = 0;
      if (at.empty() || !Stripped(fields).empty()) {
        fault = {line, Text(Message::kInfoOperands, {word, "one address"})};
        return false;
      }
      if (!ParseAddress(at, address)) {
        fault = {line, Text(Message::kInfoAddress, {at})};
        return false;
      }
      knowledge.entries.push_back(address);
    } else if (word == "label") {
      // Label and comment lines take their words from `rest` without cutting at '#', so a '#' in
      // the closing text is kept as part of it.
      const std::string_view label = NextWord(rest);
      const std::string_view at = NextWord(rest);
      if (label.empty() || at.empty()) {
        fault = {line, Text(Message::kInfoOperands, {word, "a name, an address and a comment"})};
        return false;
      }
      if (!IsSymbolName(label)) {
        fault = {line, Text(Message::kBadName, {label})};
        return false;
      }
      GivenName given;
      given.name = std::string(label);
      if (!ParseAddress(at, given.address)) {
        fault = {line, Text(Message::kInfoAddress, {at})};
        return false;
      }
      given.comment = std::string(Stripped(rest));
      given.where = where;
      if (!AddLabel(knowledge, std::move(given), line, fault)) return false;
    } else if (word == "comment") {
      const std::string_view at = NextWord(rest);
      InfoComment comment;
      if (at.empty()) {
        fault = {line, Text(Message::kInfoOperands, {word, "an address and a text"})};
        return false;
      }
      if (!ParseAddress(at, comment.address)) {
        fault = {line, Text(Message::kInfoAddress, {at})};
        return false;
      }
      comment.text = std::string(Stripped(rest));
      knowledge.comments.push_back(std::move(comment));
    } else {
      fault = {line, Text(Message::kInfoStatement, {word})};
      return false;
    }
  }
  return true;
}

bool ReadSymbolFile(InputFile& file, const std::string& name, Knowledge& knowledge,
                    InputFault& fault) {
  std::string_view raw;
  int line = 0;
  while (file.NextLine(raw)) {
    ++line;
    std::string_view rest = Stripped(raw);
    if (rest.empty()) continue;
    const std::string_view symbol = NextWord(rest);
    const std::string_view equals = NextWord(rest);
    const std::string_view value = NextWord(rest);
    GivenName given;
    // The value must be '$' and four more characters, though ParseAddress accepts other forms, and
    // a fifth word on the line is refused. All these failures share one message that quotes the
    // line.
    if (equals != "=" || value.size() != 5 || value[0] != '$' || !NextWord(rest).empty() ||
        !ParseAddress(value, given.address)) {
      std::string shown(1, '\'');
      shown.append(Stripped(raw));
      shown.push_back('\'');
      fault = {line, Text(Message::kSymbolLine, {shown})};
      return false;
    }
    if (!IsSymbolName(symbol)) {
      fault = {line, Text(Message::kBadName, {symbol})};
      return false;
    }
    given.name = std::string(symbol);
    given.where = name + ":" + std::to_string(line);
    // Symbols go to their own list and do not pass through AddLabel, so a name repeated there is
    // not reported here.
    knowledge.symbols.push_back(std::move(given));
  }
  return true;
}

}  // namespace zarn::dis
