// Linker goldens: each folder of tests/data/link holds object files, a `runs` file with
// one command line per line, and `expected/` with the status of each run (one per
// line), the standard error of all runs together, their standard output together when
// `expected/stdout` exists (else none), and every file the runs create.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "link/linker.h"
#include "support/harness.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using test::MakeHost;
using test::ReadTestData;
using test::SameText;

// Replays the command lines of each case folder through RunLinker in this process and compares the
// results with the expected files. Every run starts on a fresh in-memory host holding the same
// inputs, so no run sees what an earlier one wrote. Statuses are compared run by run, while error
// text, console text and created files are gathered over all runs and compared at the end.
// Splitting drops empty parts, so a final newline or a doubled blank adds no run, status or
// argument.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

class LinkGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(LinkGolden, MatchesTheHandWrittenOutputs) {
  const std::string name = GetParam();
  const fs::path folder = fs::path(ZARN_TEST_DATA_DIR) / "link" / name;
  std::map<std::string, std::string> inputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (entry.is_regular_file() && file != "runs") {
      inputs[file] = ReadTestData("link/" + name + "/" + file);
    }
  }
  std::set<std::string> expectedFiles;
  for (const auto& entry : fs::directory_iterator(folder / "expected")) {
    const std::string file = entry.path().filename().string();
    // These three names hold results of the runs; any other name here is a file some run has to
    // create.
    if (file != "status" && file != "stderr" && file != "stdout") expectedFiles.insert(file);
  }

  const std::vector<std::string> runs = Split(ReadTestData("link/" + name + "/runs"), '\n');
  const std::vector<std::string> statuses =
      Split(ReadTestData("link/" + name + "/expected/status"), '\n');
  // The loop indexes both lists with the same number, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(runs.size(), statuses.size());
  std::string errors;
  std::string console;
  std::map<std::string, std::string> created;
  for (size_t r = 0; r < runs.size(); ++r) {
    MemoryHost host = MakeHost();
    host.files = inputs;
    const int status = RunLinker(Split(runs[r], ' '), host);
    EXPECT_EQ(std::to_string(status), statuses[r]) << runs[r] << "\n" << host.errors;
    errors += host.errors;
    for (const auto& [file, text] : host.files) {
      // When several runs create the same name, the text of the last one is kept and compared.
      if (!inputs.count(file)) created[file] = text;
    }
    console += host.console;
  }
  EXPECT_TRUE(SameText(ReadTestData("link/" + name + "/expected/stderr"), errors));
  if (fs::exists(folder / "expected" / "stdout")) {
    EXPECT_TRUE(SameText(ReadTestData("link/" + name + "/expected/stdout"), console));
  } else {
    EXPECT_EQ(console, "");
  }
  std::set<std::string> createdNames;
  for (const auto& [file, text] : created) createdNames.insert(file);
  EXPECT_EQ(createdNames, expectedFiles);
  for (const std::string& file : expectedFiles) {
    // A file that was not created has already failed the comparison of the name sets; skipping it
    // avoids a second report and an empty entry made by created[file].
    if (!created.count(file)) continue;
    EXPECT_TRUE(SameText(ReadTestData("link/" + name + "/expected/" + file), created[file]))
        << file;
  }
}

std::vector<std::string> Cases() {
  std::vector<std::string> cases;
  for (const auto& entry : fs::directory_iterator(fs::path(ZARN_TEST_DATA_DIR) / "link")) {
    if (entry.is_directory() && fs::exists(entry.path() / "runs")) {
      cases.push_back(entry.path().filename().string());
    }
  }
  // Directory iteration has no fixed order, so sorting keeps the order of the cases the same
  // everywhere.
  std::sort(cases.begin(), cases.end());
  return cases;
}

// The folder name becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, LinkGolden, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace zarn
