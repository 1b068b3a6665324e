// Every input that ever made a fuzz target fail, run again through the same
// in-process entry: a fixed crash, hang or sanitizer report stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inputs.h"

namespace zarn::test {
namespace {

namespace fs = std::filesystem;

using Entry = int (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* folder;
  Entry run;
};

const Target kTargets[] = {
    {"fuzz_assemble", &fuzz::RunAssembleInput}, {"fuzz_project", &fuzz::RunProjectInput},
    {"fuzz_link", &fuzz::RunLinkInput},         {"fuzz_dis", &fuzz::RunDisassembleInput},
    {"fuzz_lsp", &fuzz::RunLspInput},
};

std::vector<fs::path> Inputs(const char* folder) {
  std::vector<fs::path> files;
  fs::path dir = fs::path(ZARN_FUZZ_DIR) / "regressions" / folder;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename() != "README") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzRegressions, EveryRecordedInputRunsToAnExitStatusQuickly) {
  std::size_t replayed = 0;
  for (const Target& target : kTargets) {
    for (const fs::path& file : Inputs(target.folder)) {
      SCOPED_TRACE(file.string());
      std::ifstream in(file, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      const std::string data = bytes.str();
      const auto start = std::chrono::steady_clock::now();
      const int status =
          target.run(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
      const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
      EXPECT_GE(status, 0);
      EXPECT_LE(status, 2);
      // A fuzzing run counts more than 5 seconds as a hang; sanitizer builds are slower.
      EXPECT_LT(seconds.count(), 20.0);
      ++replayed;
    }
  }
  // The folder holds the inputs of the findings fixed so far; an empty replay means
  // the files were not found, not that nothing is to be checked.
  EXPECT_GT(replayed, 0u);
}

}  // namespace
}  // namespace zarn::test
