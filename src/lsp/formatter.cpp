/*
 * Rewrites assembler source text line by line, moving the mnemonic, operand and comment of
 * ordinary statements to fixed columns and copying the other lines as they are. FormatSource walks
 * the lines and decides which may change; FormatLine takes such a line apart with Split and
 * rebuilds it with PadTo. Two things carry over from line to line: whether a macro definition is
 * open, and the running line number that is looked up in the caller's call lines.
 */
#include "lsp/formatter.h"

#include <vector>

namespace zarn::lsp {

namespace {

constexpr std::size_t kReadColumns = 115;  // the assembler reads no further

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// With 3 characters in `out` and column 8, four blanks are added and the next character is the
// eighth. A label of 7 or more characters gets one blank, so fields never run together.
void PadTo(std::string& out, int column) {
  // `column` is 1-based: the next character goes there, after at least one blank.
  if (static_cast<int>(out.size()) < column - 1) {
    out.append(static_cast<std::size_t>(column - 1) - out.size(), ' ');
  } else {
    out.push_back(' ');
  }
}

struct Fields {
  std::string_view label, mnemonic, afterMnemonic;
};

Fields Split(std::string_view line) {
  Fields f;
  std::size_t at = 0;
  while (at < line.size() && !Blank(line[at])) ++at;
  f.label = line.substr(0, at);
  while (at < line.size() && Blank(line[at])) ++at;
  const std::size_t m = at;
  while (at < line.size() && !Blank(line[at])) ++at;
  f.mnemonic = line.substr(m, at - m);
  f.afterMnemonic = line.substr(at);
  return f;
}

/// The statement `line` formatted; `call` when it is a macro call.
std::string FormatLine(std::string_view line, bool call) {
  const Fields f = Split(line);
  std::string out(f.label);
  if (f.mnemonic.empty()) return out;  // a label alone, or nothing
  PadTo(out, kMnemonicColumn);
  out += f.mnemonic;
  if (call) {
    // The blanks of a call's operand field tell operands from the comment.
    out += TrimEnd(f.afterMnemonic);
    return out;
  }
  std::string_view rest = f.afterMnemonic;
  std::size_t at = 0;
  while (at < rest.size() && Blank(rest[at])) ++at;
  const std::size_t start = at;
  bool quoted = false;
  // A blank inside quotes does not end the operand. A doubled quote flips the state twice and so
  // changes nothing, while an unclosed quote takes the rest of the line into the operand.
  while (at < rest.size() && (quoted || !Blank(rest[at]))) {
    if (rest[at] == '\'') quoted = !quoted;
    ++at;
  }
  const std::string_view operand = rest.substr(start, at - start);
  const std::string_view comment = TrimEnd(rest.substr(at));
  std::size_t c = 0;
  while (c < comment.size() && Blank(comment[c])) ++c;
  // An empty operand means the scan reached the end of the line, so there is no comment to lose
  // either.
  if (operand.empty()) return out;
  PadTo(out, kOperandColumn);
  out += operand;
  if (c < comment.size()) {
    PadTo(out, kCommentColumn);
    out += comment.substr(c);
  }
  return out;
}

bool WordIs(std::string_view word, std::string_view name) { return word == name; }

}  // namespace

std::string FormatSource(std::string_view text, const std::set<std::string>& macros,
                         const std::set<int>& callLines) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  bool inDefinition = false;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    const bool hasEnd = end != std::string_view::npos;
    text = hasEnd ? text.substr(end + 1) : std::string_view();
    ++number;
    bool cr = false;
    // The carriage return is set aside before the line is split and measured, then put back, so
    // line ends survive unchanged.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      cr = true;
    }
    std::string formatted(line);
    const Fields f = Split(line);
    const bool comment = !line.empty() && line[0] == '*';
    if (!comment && !inDefinition && WordIs(f.mnemonic, "$MACRO")) {
      inDefinition = true;
    } else if (inDefinition) {
      if (!comment && WordIs(f.mnemonic, "$END")) inDefinition = false;
    } else if (!comment && line.size() <= kReadColumns) {
      const bool call = callLines.count(number) != 0 || macros.count(std::string(f.mnemonic)) != 0;
      std::string candidate = FormatLine(line, call);
      if (candidate.size() <= kReadColumns) formatted = std::move(candidate);
    }
    out += formatted;
    if (cr) out += '\r';
    if (hasEnd) out += '\n';
  }
  return out;
}

}  // namespace zarn::lsp
