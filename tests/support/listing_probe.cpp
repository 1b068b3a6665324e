/*
 * Assembles a small source in memory and picks one statement back out of the printed listing by
 * fixed column positions. The source text finds the first line, and the lines after it are
 * gathered until another statement starts, with page headers skipped on the way. The outcome is
 * then compared with the expected location, object text and diagnostics.
 */
#include "support/listing_probe.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/harness.h"

namespace zarn::test {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

Listed StatementIn(const std::string& listing, const std::string& source) {
  Listed out;
  const auto lines = Lines(listing);
  size_t i = 0;
  while (i < lines.size() && !(lines[i].size() > 17 && lines[i].substr(17) == source)) ++i;
  if (i == lines.size()) return out;
  out.found = true;
  out.location = Trim(lines[i].substr(5, 5));
  // The scan starts on the source line itself, whose object field is read too; the checks with j >
  // i apply to later lines only.
  for (size_t j = i; j < lines.size(); ++j) {
    const std::string& l = lines[j];
    if (!l.empty() && l[0] == '\f') {
      // With the loop's own increment this passes three lines.
      j += 2;  // a page header: form feed and first line, title line, empty line
      continue;
    }
    if (j > i && l.rfind(" *********  ", 0) == 0) {
      out.diagnostics.push_back(Trim(l.substr(12)));
      continue;
    }
    if (j > i && l.rfind("LAST ERROR AT ", 0) == 0) continue;
    // Text past column 17 or a nonblank among the first five columns belongs to the next
    // statement.
    if (j > i && (l.size() > 17 || l.substr(0, 5) != "     ")) break;
    const std::string field = Trim(l.substr(10, 6));
    // Fields are joined by one blank: "AB" and then "CD" give "AB CD".
    if (!field.empty()) out.object += (out.object.empty() ? "" : " ") + field;
  }
  return out;
}

Outputs AssembleSource(const std::string& source) {
  MemoryHost host = MakeHost();
  host.files["T.ASM"] = source;
  Assemble(host, {"T;"});
  return {host.files["T.LST"], host.files["T.MPO"]};
}

void ExpectStatement(const std::string& source, const std::string& line,
                     const ExpectedStatement& expected) {
  SCOPED_TRACE(source);
  // `source` must end with a newline, or END would be glued to its last line.
  const Outputs out = AssembleSource(source + "       END\n");
  const Listed got = StatementIn(out.listing, line);
  ASSERT_TRUE(got.found) << out.listing;
  if (expected.location != nullptr) {
    EXPECT_EQ(expected.location, got.location);
  }
  EXPECT_EQ(expected.object, got.object);
  EXPECT_EQ(expected.diagnostics, got.diagnostics);
}

}  // namespace zarn::test
