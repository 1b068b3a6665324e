// Formatting never changes what the assembler makes of a source: every golden case,
// with each of its sources formatted, assembles to the same object and status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lsp/formatter.h"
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

bool HasSuffixIgnoringCase(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() &&
         SameNameIgnoringCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

/// The macro names an assembly of these files can know: the label of every $MACRO line.
std::set<std::string> MacroNames(const MemoryHost& host) {
  std::set<std::string> names;
  for (const auto& [name, text] : host.files) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string label, word;
      if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
      fields >> label >> word;
      if (word == "$MACRO") names.insert(label.substr(0, 6));
    }
  }
  return names;
}

TEST(FormattingKeepsTheBytes, OnEveryGoldenSource) {
  const fs::path root = fs::path(ZARN_TEST_DATA_DIR) / "golden";
  int changedFiles = 0;
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    ++cases;
    const fs::path dir = entry.path();
    SCOPED_TRACE(dir.filename().string());
    std::istringstream argText(Slurp(dir / "args"));
    std::vector<std::string> args;
    for (std::string a; argText >> a;) args.push_back(a);

    MemoryHost original = MakeHost();
    for (const auto& file : fs::recursive_directory_iterator(dir / "input")) {
      if (!file.is_regular_file()) continue;
      original.files[fs::relative(file.path(), dir / "input").generic_string()] =
          Slurp(file.path());
    }
    MemoryHost formatted = original;
    const std::set<std::string> macros = MacroNames(original);
    for (auto& [name, text] : formatted.files) {
      if (!HasSuffixIgnoringCase(name, ".ASM")) continue;
      std::string after = lsp::FormatSource(text, macros, {});
      if (after != text) ++changedFiles;
      text = std::move(after);
    }
    const RunResult a = Assemble(original, args);
    const RunResult b = Assemble(formatted, args);
    EXPECT_EQ(a.status, b.status);
    int objects = 0;
    for (const auto& [name, text] : original.files) {
      if (!HasSuffixIgnoringCase(name, ".MPO")) continue;
      ++objects;
      ASSERT_TRUE(formatted.files.count(name)) << name;
      EXPECT_TRUE(SameText(text, formatted.files[name])) << name;
    }
    EXPECT_GT(objects, 0);
  }
  EXPECT_GT(cases, 10);
  // The formatter had work to do: the test compares something.
  EXPECT_GT(changedFiles, cases / 2);
}

}  // namespace
}  // namespace zarn::test
