/*
 * Checks one line of object text against its fixed column layout and splits a record into fields.
 * ReadLine tests the characters and length first, so the later steps can index the line freely; a
 * module end line then goes to ReadTrailer, while a record is walked tag by tag up to its
 * checksum. Both paths finish in CheckSequence, which compares the columns after the record area.
 * The first fault ends the work: Fail looks up its pattern and returns the filled message. No
 * state is kept between calls, so the caller supplies the line number and module name.
 */
#include "objfmt/record_reader.h"

#include <cstdio>

namespace zarn::objfmt {

namespace {

struct ProblemText {
  LineProblem problem;
  std::string_view pattern;
};

// The places in a pattern are filled from left to right, so their order must match the order in
// which the Fail calls pass their arguments.
constexpr ProblemText kProblemTexts[] = {
    {LineProblem::kLength, "line is {} characters long, expected 80"},
    {LineProblem::kCharacter, "character code {} in column {} is not printable text"},
    {LineProblem::kHeaderMissing, "a module must begin with its K record, found '{}'"},
    {LineProblem::kHeaderInside, "K record in column {} inside a module"},
    {LineProblem::kTrailerFirst, "module end line without a K record before it"},
    {LineProblem::kUnknownTag, "unknown tag '{}' in column {}"},
    {LineProblem::kFieldPastEnd, "field '{}' in column {} runs past column 66"},
    {LineProblem::kHexDigit, "'{}' in column {} is not an upper-case hexadecimal digit"},
    {LineProblem::kChecksum, "checksum {}, expected {}"},
    {LineProblem::kNoRecordEnd, "end of record 'F' missing in column {}"},
    {LineProblem::kPadding, "column {} must be blank after the end of record"},
    {LineProblem::kSequence, "sequence columns '{}', expected '{}'"},
    {LineProblem::kTrailerName, "module end line names '{}', expected '{}'"},
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Valid only for characters that IsHexDigit accepts: 'A' gives 65 - 65 + 10 = 10.
int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The arguments may be views of temporaries such as Column's result, because the message copies
// their text before the calling statement ends.
LineResult Fail(LineProblem problem, std::initializer_list<std::string_view> args) {
  return {false, false, ProblemMessage(problem, args)};
}

std::string Column(size_t index) { return std::to_string(index + 1); }

/// Reads `digits` hexadecimal digits at `pos`; false with `bad` at the first non-digit.
bool ReadHex(std::string_view line, size_t pos, int digits, std::uint16_t& value, size_t& bad) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = line[pos + i];
    if (!IsHexDigit(c)) {
      bad = pos + i;
      return false;
    }
    // Earlier digits move up four bits: "1A2F" builds 1, 1A, 1A2, 1A2F. Four digits exactly fill
    // the 16 bits.
    value = static_cast<std::uint16_t>(value << 4 | HexValue(c));
  }
  return true;
}

LineResult BadDigit(std::string_view line, size_t bad) {
  return Fail(LineProblem::kHexDigit, {line.substr(bad, 1), Column(bad)});
}

LineResult CheckSequence(std::string_view line, int sequence, std::string_view moduleName8) {
  const auto expected = SequenceColumns(moduleName8, sequence);
  const std::string_view want(expected.data(), expected.size());
  const std::string_view found = line.substr(kRecordWidth, kModuleNameWidth);
  if (found != want) return Fail(LineProblem::kSequence, {found, want});
  return {true, false, {}};
}

LineResult ReadTrailer(std::string_view line, int sequence, std::string_view moduleName8) {
  const std::string_view found = line.substr(1, 14);
  // The name stands right-aligned in the 14 columns after the tag, behind blanks. The comparison
  // is exact, so moduleName8 must arrive padded to its full width.
  std::string want(14 - kModuleNameWidth, ' ');
  want += moduleName8;
  if (found != want) return Fail(LineProblem::kTrailerName, {found, want});
  LineResult result = CheckSequence(line, sequence, moduleName8);
  // Set even if the sequence check failed, so a caller must look at ok before trusting the line.
  result.trailer = true;
  return result;
}

}  // namespace

std::string FillPattern(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Once the arguments run out, a remaining {} is copied as it stands. Inserted text is not
    // scanned again, so braces taken from the input line do no harm.
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string ProblemMessage(LineProblem problem, std::initializer_list<std::string_view> args) {
  for (const ProblemText& text : kProblemTexts) {
    if (text.problem == problem) return FillPattern(text.pattern, args);
  }
  return "bad line";
}

std::string Hex4Text(std::uint16_t value) {
  std::string text;
  AppendHex4(text, value);
  return text;
}

LineResult ReadLine(std::string_view line, int sequence, std::string_view moduleName8,
                    std::vector<Field>& fields) {
  fields.clear();
  // Runs before the length test, so a short line holding a control character is reported for the
  // character. Anything beyond the line width is left to the length test.
  for (size_t i = 0; i < line.size() && i < kLineWidth; ++i) {
    // Where char is signed, codes from 0x80 up would otherwise be negative and print wrongly.
    const auto code = static_cast<unsigned char>(line[i]);
    if (code < 0x20 || code > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", code);
      return Fail(LineProblem::kCharacter, {hex, Column(i)});
    }
  }
  if (line.size() != static_cast<size_t>(kLineWidth)) {
    return Fail(LineProblem::kLength, {std::to_string(line.size())});
  }
  const bool first = sequence == 1;
  if (line[0] == static_cast<char>(Tag::kModuleEnd)) {
    if (first) return Fail(LineProblem::kTrailerFirst, {});
    return ReadTrailer(line, sequence, moduleName8);
  }
  if (first && line[0] != static_cast<char>(Tag::kModule)) {
    return Fail(LineProblem::kHeaderMissing, {line.substr(0, 1)});
  }

  size_t pos = 0;
  size_t bad = 0;
  std::string_view name8 = moduleName8;
  while (true) {
    // Every field ends by column 66, so the checksum and "F" always fit by column 72.
    const char tag = line[pos];
    if (tag == static_cast<char>(Tag::kChecksum)) {
      std::uint16_t found = 0;
      if (!ReadHex(line, pos + 1, 4, found, bad)) return BadDigit(line, bad);
      // The sum covers column 1 through the checksum's own tag, but not its digits.
      const std::uint16_t expected = SubtractCodes(0, line.substr(0, pos + 1));
      if (found != expected) {
        return Fail(LineProblem::kChecksum, {Hex4Text(found), Hex4Text(expected)});
      }
      if (line[pos + 5] != static_cast<char>(Tag::kRecordEnd)) {
        return Fail(LineProblem::kNoRecordEnd, {Column(pos + 5)});
      }
      for (size_t i = pos + 6; i < static_cast<size_t>(kRecordWidth); ++i) {
        if (line[i] != ' ') return Fail(LineProblem::kPadding, {Column(i)});
      }
      break;
    }
    const FieldShape* shape = FindFieldShape(tag);
    if (shape == nullptr) return Fail(LineProblem::kUnknownTag, {line.substr(pos, 1), Column(pos)});
    if (tag == static_cast<char>(Tag::kModule) && !(first && pos == 0)) {
      return Fail(LineProblem::kHeaderInside, {Column(pos)});
    }
    // The length counts the tag: with a limit of 66, a field of length 5 fits at pos 61 (61 + 5 =
    // 66) but not at pos 62.
    if (pos + shape->length > static_cast<size_t>(kFieldEnd)) {
      return Fail(LineProblem::kFieldPastEnd, {line.substr(pos, 1), Column(pos)});
    }
    Field field;
    field.tag = static_cast<Tag>(tag);
    field.column = static_cast<int>(pos) + 1;
    size_t at = pos + 1;
    if (shape->byteOnly) {
      if (!ReadHex(line, at, 2, field.first, bad)) return BadDigit(line, bad);
    } else {
      if (!ReadHex(line, at, 4, field.first, bad)) return BadDigit(line, bad);
      at += 4;
      field.name.fill(' ');
      line.copy(field.name.data(), shape->nameWidth, at);
      at += shape->nameWidth;
      if (shape->numbers == 2 && !ReadHex(line, at, 4, field.second, bad)) {
        return BadDigit(line, bad);
      }
    }
    // The header line is checked against the name it carries itself, which follows the tag and
    // four digits. This is a view into line, not a copy.
    if (field.tag == Tag::kModule) name8 = line.substr(5, kModuleNameWidth);
    // Fields are stored before the checksum is verified, so after a failure the vector may hold
    // the fields read so far.
    fields.push_back(field);
    pos += shape->length;
  }
  return CheckSequence(line, sequence, name8);
}

}  // namespace zarn::objfmt
