// The worked example of docs/linking.md: its sources assemble to the object modules
// shown, and its commands link them to exactly the files shown.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "driver/driver.h"
#include "link/linker.h"
#include "support/harness.h"

namespace zarn {
namespace {

// Takes the marked blocks out of a Markdown page and replays them on a memory host. ReadExample
// sorts the blocks into named files and commands. The test assembles the two sources, compares the
// objects, then runs each command on the same host, so the linker reads the modules just assembled
// and not the page's copies.
struct Example {
  std::map<std::string, std::string> files;  // the blocks after "<!-- file: NAME -->"
  std::vector<std::string> commands;         // the blocks after "<!-- command -->"
};

Example ReadExample(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  Example example;
  std::string line;
  std::string pending;  // "file: NAME" or "command"
  while (std::getline(in, line)) {
    if (line.rfind("<!-- ", 0) == 0) {
      // Cuts 5 characters in front and 4 behind: "<!-- file: demo.hex -->" has 23, leaving the 14
      // of "file: demo.hex".
      pending = line.substr(5, line.size() - 9);
      continue;
    }
    // A fence counts only if it is bare and a marker came before it; other code blocks are passed
    // over.
    if (line != "```" || pending.empty()) continue;
    std::string block;
    while (std::getline(in, line) && line != "```") block += line + "\n";
    if (pending == "command") {
      example.commands.push_back(block);
    } else if (pending.rfind("file: ", 0) == 0) {
      example.files[pending.substr(6)] = block;
    }
    // One marker serves one block.
    pending.clear();
  }
  return example;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(LinkDocs, TheWorkedExampleAssemblesAndLinksAsShown) {
  const Example example = ReadExample(std::string(ZARN_TEST_DATA_DIR) + "/../../docs/linking.md");
  ASSERT_EQ(example.commands.size(), 2u);
  for (const char* name :
       {"DEMO.ASM", "PARTS.ASM", "DEMO.MPO", "PARTS.MPO", "demo.hex", "demo.map", "demo.s19"}) {
    ASSERT_TRUE(example.files.count(name)) << name;
  }

  MemoryHost host = test::MakeHost();
  // A zeroed tm has day 0 and year 1900, so both are set below.
  host.clock = std::tm{};  // what SOURCE_DATE_EPOCH=0 gives: 1970-01-01 00:00:00
  host.clock.tm_year = 70;
  host.clock.tm_mday = 1;
  host.files["DEMO.ASM"] = example.files.at("DEMO.ASM");
  host.files["PARTS.ASM"] = example.files.at("PARTS.ASM");
  ASSERT_EQ(RunAssembler({"demo;"}, host), kExitOk);
  ASSERT_EQ(RunAssembler({"parts;"}, host), kExitOk);
  EXPECT_TRUE(test::SameText(example.files.at("DEMO.MPO"), host.files["DEMO.MPO"]));
  EXPECT_TRUE(test::SameText(example.files.at("PARTS.MPO"), host.files["PARTS.MPO"]));

  for (const std::string& command : example.commands) {
    std::vector<std::string> args = Words(command);
    ASSERT_EQ(args.front(), "zarnlink");
    // RunLinker takes the arguments without the program name.
    args.erase(args.begin());
    EXPECT_EQ(RunLinker(args, host), link::kLinked) << host.errors;
  }
  for (const char* output : {"demo.hex", "demo.map", "demo.s19"}) {
    // A missing output reads as empty text here and fails the comparison.
    EXPECT_TRUE(test::SameText(example.files.at(output), host.files[output])) << output;
  }
}

}  // namespace
}  // namespace zarn
