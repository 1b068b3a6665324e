// End-to-end golden runs: every folder below tests/data/golden holds a small source
// (input/), the command line (args), and the exact files, console text and exit
// status a run must produce (expected/, console, status). A run writes nothing else:
// a file it writes must be in expected/ or, when the case does not pin its content,
// named in the optional file `unchecked` (one name a line); the input files stay as
// they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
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

/// Puts the case's input files (and console replies) on `host`; returns their names.
std::set<std::string> LoadInputs(const fs::path& dir, MemoryHost& host) {
  fs::path input = dir / "input";
  std::set<std::string> inputs;
  for (const auto& entry : fs::recursive_directory_iterator(input)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), input).generic_string();
    host.files[name] = Slurp(entry.path());
    inputs.insert(name);
  }
  if (fs::exists(dir / "replies")) {
    std::istringstream replies(Slurp(dir / "replies"));
    std::string line;
    while (std::getline(replies, line)) host.consoleInput.push_back(line);
  }
  return inputs;
}

TEST_P(Golden, OutputsMatchByteForByte) {
  fs::path dir = fs::path(ZARN_TEST_DATA_DIR) / "golden" / GetParam();
  MemoryHost host = MakeHost();
  fs::path input = dir / "input";
  const std::set<std::string> inputs = LoadInputs(dir, host);
  RunResult r = Assemble(host, SplitArgs(Slurp(dir / "args")));

  for (const auto& entry : fs::recursive_directory_iterator(dir / "expected")) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), dir / "expected").generic_string();
    SCOPED_TRACE("file " + name);
    ASSERT_TRUE(host.files.count(name)) << name << " was not written";
    EXPECT_TRUE(SameText(Slurp(entry.path()), host.files[name]));
  }
  EXPECT_TRUE(SameText(Slurp(dir / "console"), r.console)) << "console";

  std::set<std::string> allowed = inputs;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "expected")) {
    if (entry.is_regular_file()) {
      allowed.insert(fs::relative(entry.path(), dir / "expected").generic_string());
    }
  }
  if (fs::exists(dir / "unchecked")) {
    for (const std::string& name : SplitArgs(Slurp(dir / "unchecked"))) {
      EXPECT_TRUE(host.files.count(name)) << name << " is named in unchecked but was not written";
      allowed.insert(name);
    }
  }
  for (const auto& [name, content] : host.files) {
    EXPECT_TRUE(allowed.count(name)) << name << " was written but the case does not expect it";
    if (inputs.count(name)) {
      EXPECT_EQ(content, Slurp(input / name)) << "input " << name << " was changed";
    }
  }
  EXPECT_EQ(std::stoi(Slurp(dir / "status")), r.status);
}

// The same source with the listing sent to the null device: the console, standard
// error, the object, the scratch files and the exit status stay exactly those of
// the run that writes the listing, and no listing file is created.
TEST_P(Golden, ListingToTheNullDeviceLeavesEveryOtherOutputAsItWas) {
  fs::path dir = fs::path(ZARN_TEST_DATA_DIR) / "golden" / GetParam();
  const std::vector<std::string> args = SplitArgs(Slurp(dir / "args"));
  // Every case names its files as "BASE;"; the other run writes BASE,,BASE.
  ASSERT_EQ(args.size(), 1u);
  ASSERT_EQ(args[0].back(), ';');
  const std::string base = args[0].substr(0, args[0].size() - 1);

  MemoryHost listed = MakeHost();
  LoadInputs(dir, listed);
  RunResult withListing = Assemble(listed, args);
  MemoryHost unlisted = MakeHost();
  LoadInputs(dir, unlisted);
  RunResult withoutListing = Assemble(unlisted, {base + ",," + base});

  const std::string listing = base + ".LST";
  ASSERT_TRUE(listed.files.count(listing));
  EXPECT_FALSE(listed.files[listing].empty());
  EXPECT_EQ(withoutListing.status, withListing.status);
  EXPECT_TRUE(SameText(withListing.console, withoutListing.console)) << "console";
  EXPECT_TRUE(SameText(listed.errors, unlisted.errors)) << "standard error";
  listed.files.erase(listing);
  EXPECT_EQ(unlisted.files.size(), listed.files.size()) << "a different set of files";
  for (const auto& [name, content] : listed.files) {
    SCOPED_TRACE("file " + name);
    ASSERT_TRUE(unlisted.files.count(name));
    EXPECT_TRUE(SameText(content, unlisted.files[name]));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace zarn::test
