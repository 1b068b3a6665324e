// The worked example of the memory-description chapter of docs/linking.md: its
// sources assemble, and its command writes exactly the HEX, the 4,096-byte region
// image, the usage table, the map and the JSON report shown there.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "driver/driver.h"
#include "link/linker.h"
#include "support/harness.h"

namespace zarn {
namespace {

/// The blocks after "<!-- memory KIND NAME -->" lines, by "KIND NAME".
std::map<std::string, std::string> ReadBlocks(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::map<std::string, std::string> blocks;
  std::string line;
  std::string pending;
  while (std::getline(in, line)) {
    if (line.rfind("<!-- memory ", 0) == 0) {
      pending = line.substr(12, line.size() - 16);
      continue;
    }
    if (line != "```" || pending.empty()) continue;
    std::string block;
    while (std::getline(in, line) && line != "```") block += line + "\n";
    blocks[pending] = block;
    pending.clear();
  }
  return blocks;
}

/// Sixteen bytes a line after the address (`base` plus the offset), a "*" for lines
/// equal to the one above, the last line always shown.
std::string Dump(const std::string& bytes, unsigned base) {
  std::string out;
  std::string previous;
  bool starred = false;
  for (size_t at = 0; at < bytes.size(); at += 16) {
    std::string row;
    for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(bytes[i]));
      row += hex;
    }
    const bool last = at + 16 >= bytes.size();
    if (row == previous && !last) {
      if (!starred) out += "*\n";
      starred = true;
      continue;
    }
    char address[8];
    std::snprintf(address, sizeof address, "%04X ", static_cast<unsigned>(base + at));
    out += address + row + "\n";
    previous = row;
    starred = false;
  }
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(LinkMemoryDocs, TheWorkedExampleLinksAsShown) {
  const auto blocks = ReadBlocks(std::string(ZARN_TEST_DATA_DIR) + "/../../docs/linking.md");
  for (const char* name :
       {"file: MAIN.ASM", "file: PARTS.ASM", "file: rom.cfg", "command", "file: rom.hex",
        "dump: rom.bin", "stdout", "file: rom.map", "file: rom.json"}) {
    ASSERT_TRUE(blocks.count(name)) << name;
  }
  MemoryHost host = test::MakeHost();
  host.files["MAIN.ASM"] = blocks.at("file: MAIN.ASM");
  host.files["PARTS.ASM"] = blocks.at("file: PARTS.ASM");
  host.files["rom.cfg"] = blocks.at("file: rom.cfg");
  ASSERT_EQ(RunAssembler({"main;"}, host), kExitOk);
  ASSERT_EQ(RunAssembler({"parts;"}, host), kExitOk);
  host.console.clear();

  std::vector<std::string> args = Words(blocks.at("command"));
  ASSERT_EQ(args.front(), "zarnlink");
  args.erase(args.begin());
  ASSERT_EQ(RunLinker(args, host), link::kLinked) << host.errors;
  EXPECT_EQ(host.errors, "");
  EXPECT_TRUE(test::SameText(blocks.at("stdout"), host.console));
  for (const char* output : {"rom.hex", "rom.map", "rom.json"}) {
    EXPECT_TRUE(test::SameText(blocks.at(std::string("file: ") + output), host.files[output]))
        << output;
  }
  const std::string& image = host.files["rom.bin"];
  EXPECT_EQ(image.size(), 4096u);
  EXPECT_TRUE(test::SameText(blocks.at("dump: rom.bin"), Dump(image, 0xE000)));
}

}  // namespace
}  // namespace zarn
