// The VS Code extension in editors/vscode: a manifest that is valid JSON and
// contributes the language (its file extension, its comment character) and the
// grammar, naming files that exist; the grammar is the generated TextMate grammar
// (editor_syntax_files checks that editors/textmate holds what the generator
// writes) and its scope is the one the manifest names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace zarn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kRepo = fs::path(ZARN_TEST_DATA_DIR).parent_path().parent_path();
const fs::path kExtension = kRepo / "editors" / "vscode";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The JSON in `path`; a test failure (and null) when it is missing or malformed.
json ReadJson(const fs::path& path) {
  if (!fs::is_regular_file(path)) {
    ADD_FAILURE() << path << " does not exist";
    return nullptr;
  }
  json value = json::parse(ReadFile(path), nullptr, false);
  if (value.is_discarded()) ADD_FAILURE() << path << " is not valid JSON";
  return value;
}

/// A path the manifest names, relative to the extension folder and inside it.
fs::path InExtension(const json& relative) {
  EXPECT_TRUE(relative.is_string());
  const std::string text = relative.is_string() ? relative.get<std::string>() : "";
  EXPECT_EQ(text.rfind("./", 0), 0u) << text;
  const fs::path path = (kExtension / text).lexically_normal();
  EXPECT_EQ(path.string().rfind(kExtension.string(), 0), 0u) << text << " leaves the extension";
  return path;
}

TEST(VsCodeExtension, ManifestContributesTheLanguageAndTheGeneratedGrammar) {
  const json manifest = ReadJson(kExtension / "package.json");
  ASSERT_TRUE(manifest.is_object());
  for (const char* field : {"name", "version", "publisher", "license", "description"}) {
    EXPECT_TRUE(manifest.contains(field) && manifest[field].is_string()) << field;
  }
  ASSERT_TRUE(manifest.contains("engines") && manifest["engines"].contains("vscode"));

  const json& contributes = manifest["contributes"];
  ASSERT_TRUE(contributes["languages"].is_array());
  ASSERT_EQ(contributes["languages"].size(), 1u);
  const json& language = contributes["languages"][0];
  EXPECT_EQ(language["id"], "zarnasm");
  ASSERT_TRUE(language["extensions"].is_array());
  EXPECT_NE(std::find(language["extensions"].begin(), language["extensions"].end(), ".asm"),
            language["extensions"].end());

  const json configuration = ReadJson(InExtension(language["configuration"]));
  ASSERT_TRUE(configuration.is_object());
  // A '*' begins a comment line.
  EXPECT_EQ(configuration["comments"]["lineComment"], "*");

  ASSERT_TRUE(contributes["grammars"].is_array());
  ASSERT_EQ(contributes["grammars"].size(), 1u);
  const json& grammar = contributes["grammars"][0];
  EXPECT_EQ(grammar["language"], "zarnasm");
  const fs::path grammarFile = InExtension(grammar["path"]);
  const json rules = ReadJson(grammarFile);
  ASSERT_TRUE(rules.is_object());
  EXPECT_EQ(grammar["scopeName"], rules["scopeName"]);
  EXPECT_EQ(ReadFile(grammarFile),
            ReadFile(kRepo / "editors" / "textmate" / "zarnasm.tmLanguage.json"))
      << "the extension's grammar is not the generated one";
}

TEST(VsCodeExtension, VersionIsTheProjects) {
  // The version of project() in the top CMakeLists.txt.
  const std::string cmake = ReadFile(kRepo / "CMakeLists.txt");
  const std::string marker = "project(zarnasm VERSION ";
  const std::size_t at = cmake.find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = at + marker.size();
  const std::string version = cmake.substr(start, cmake.find_first_of(" )", start) - start);
  EXPECT_EQ(ReadJson(kExtension / "package.json")["version"], version);
}

}  // namespace
}  // namespace zarn
