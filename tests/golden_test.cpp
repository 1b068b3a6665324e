// End-to-end golden runs: every folder below tests/data/golden holds a small source
// (input/), the command line (args), and the exact files, console text and exit
// status a run must produce (expected/, console, status).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/harness.h"

namespace zarn::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitArgs(const std::string& text) {
  std::vector<std::string> args;
  std::istringstream in(text);
  std::string a;
  while (in >> a) args.push_back(a);
  return args;
}

std::vector<std::string> GoldenCases() {
  std::vector<std::string> cases;
  fs::path root = fs::path(ZARN_TEST_DATA_DIR) / "golden";
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) cases.push_back(entry.path().filename().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsMatchByteForByte) {
  fs::path dir = fs::path(ZARN_TEST_DATA_DIR) / "golden" / GetParam();
  MemoryHost host = MakeHost();
  fs::path input = dir / "input";
  for (const auto& entry : fs::recursive_directory_iterator(input)) {
    if (!entry.is_regular_file()) continue;
    host.files[fs::relative(entry.path(), input).generic_string()] = Slurp(entry.path());
  }
  if (fs::exists(dir / "replies")) {
    std::istringstream replies(Slurp(dir / "replies"));
    std::string line;
    while (std::getline(replies, line)) host.consoleInput.push_back(line);
  }
  RunResult r = Assemble(host, SplitArgs(Slurp(dir / "args")));

  for (const auto& entry : fs::recursive_directory_iterator(dir / "expected")) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), dir / "expected").generic_string();
    SCOPED_TRACE("file " + name);
    ASSERT_TRUE(host.files.count(name)) << name << " was not written";
    EXPECT_TRUE(SameText(Slurp(entry.path()), host.files[name]));
  }
  EXPECT_TRUE(SameText(Slurp(dir / "console"), r.console)) << "console";
  EXPECT_EQ(std::stoi(Slurp(dir / "status")), r.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zarn::test
