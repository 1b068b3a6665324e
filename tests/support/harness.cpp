/*
 * Runs the assembler on an in-memory host and compares its output with expected text. A test sets
 * up a host with a fixed clock, passes it to the run, and checks the results against files read
 * from the test data folder. A mismatch is reported at the first differing line and column, with
 * control characters spelled out.
 */
#include "support/harness.h"

#include <fstream>
#include <sstream>

#include "driver/driver.h"

namespace zarn::test {

RunResult Assemble(MemoryHost& host, const std::vector<std::string>& args) {
  RunResult r;
  r.status = RunAssembler(args, host);
  r.console = host.console;
  return r;
}

namespace {

// The closing bar makes blanks at the end of a line visible.
std::string Visible(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\f') {
      out += "<FF>";
    } else if (c == '\t') {
      out += "<TAB>";
    } else if (c == '\r') {
      out += "<CR>";
    } else {
      out += c;
    }
  }
  return out + "|";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A last line without '\n' gets a tag, so "A" and "A\n" compare as different lines.
  if (!cur.empty()) lines.push_back(cur + "<no line end>");
  return lines;
}

}  // namespace

::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  auto e = SplitLines(expected);
  auto a = SplitLines(actual);
  size_t n = std::max(e.size(), a.size());
  for (size_t i = 0; i < n; ++i) {
    std::string el = i < e.size() ? e[i] : "<missing>";
    std::string al = i < a.size() ? a[i] : "<missing>";
    if (el != al) {
      size_t col = 0;
      while (col < el.size() && col < al.size() && el[col] == al[col]) ++col;
      return ::testing::AssertionFailure()
             << "first difference at line " << (i + 1) << ", column " << (col + 1)
             << "\n  expected: " << Visible(el) << "\n  actual:   " << Visible(al);
    }
  }
  return ::testing::AssertionFailure() << "texts differ (line ends)";
}

std::string ReadTestData(const std::string& relativePath) {
  // Binary mode keeps carriage returns as they are in the file on platforms that would translate
  // them.
  std::ifstream in(std::string(ZARN_TEST_DATA_DIR) + "/" + relativePath, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "missing test data " << relativePath;
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty text.
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

MemoryHost MakeHost() {
  MemoryHost h;
  h.clock = std::tm{};
  // std::tm counts years from 1900 and months from 0, so month 11 is December.
  h.clock.tm_year = 2026 - 1900;
  h.clock.tm_mon = 11;
  h.clock.tm_mday = 21;
  h.clock.tm_hour = 10;
  h.clock.tm_min = 52;
  h.clock.tm_sec = 0;
  return h;
}

}  // namespace zarn::test
