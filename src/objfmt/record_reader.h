// Reading object text back: one line checked exactly as the writer lays it out and
// split into its fields.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "objfmt/object_format.h"

namespace zarn::objfmt {

/// One field of a record.
struct Field {
  Tag tag = Tag::kModule;
  std::uint16_t first = 0;                    // the first number (the byte of "*")
  std::uint16_t second = 0;                   // the number after the name, or the second number
  std::array<char, kModuleNameWidth> name{};  // 6 characters (8 for "K"), blank-padded
  int column = 0;                             // where the tag stands, from 1
};

/// What can be wrong with a line; the text of each is in one table.
enum class LineProblem {
  kLength,         // line length
  kCharacter,      // column, character code
  kHeaderMissing,  // a module's first line does not begin with "K"
  kHeaderInside,   // "K" after the first field of a module
  kTrailerFirst,   // ":" as a module's first line
  kUnknownTag,     // tag, column
  kFieldPastEnd,   // tag, column
  kHexDigit,       // character, column
  kNoChecksum,     // the record has no "7" field by column 67
  kChecksum,       // found, expected
  kNoRecordEnd,    // column
  kPadding,        // column
  kSequence,       // found, expected
  kTrailerName,    // found, expected
};

/// The message for `problem` with its `{}` places filled from `args` in order.
std::string ProblemMessage(LineProblem problem, std::initializer_list<std::string_view> args);

/// Replaces each `{}` of `pattern` by the next of `args`.
std::string FillPattern(std::string_view pattern, std::initializer_list<std::string_view> args);

/// The result of checking one line.
struct LineResult {
  bool ok = false;
  bool trailer = false;  // the module's ":" line
  std::string message;   // when !ok
};

/// Checks `line` (without its line end) as line `sequence` of a module. The module's
/// first line (`sequence` 1) must begin with "K", whose name gives the module name;
/// later lines take it from `moduleName8`. The fields of a record go to `fields`
/// (cleared first); a trailer has none. Date, time and identification of the
/// trailer are not checked.
LineResult ReadLine(std::string_view line, int sequence, std::string_view moduleName8,
                    std::vector<Field>& fields);

/// "0x41" style text for a character code, and 4 upper-case hex digits.
std::string Hex4Text(std::uint16_t value);

}  // namespace zarn::objfmt
