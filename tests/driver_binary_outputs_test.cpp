// The built executable on real files: an output whose writes fail, and two runs in
// one directory at the same time, each of which must get its own assembly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "support/binary_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

const std::string kBannerLines = std::string(kBanner) + "\n\n";

class BinaryOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarnrhost.XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const fs::path& dir, const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  /// Starts the binary in `dir` with `arg`, standard input empty, standard output to
  /// `out`; returns the process id.
  pid_t start(const fs::path& dir, const std::string& arg, const fs::path& out) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = test::StartAssembler(dir, arg, fd, "1798282800");
    close(fd);
    return pid;
  }

  static int finish(pid_t pid) {
    int wstatus = 0;
    EXPECT_EQ(waitpid(pid, &wstatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(wstatus));
    return WEXITSTATUS(wstatus);
  }

  fs::path dir_;
};

TEST_F(BinaryOutputs, ListingWhoseWritesFailIsReportedAndFailsTheRun) {
  put(dir_, "PROG.ASM", " NOP\n END\n");
  if (std::string why = test::MakeFullDevice(dir_ / "PROG.LST"); !why.empty()) GTEST_SKIP() << why;
  fs::path out = dir_.string() + ".out";
  int status = finish(start(dir_, "PROG;", out));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(read(out), kBannerLines + "   0 Errors      0 Warnings\nUnable to write PROG.LST\n");
  fs::remove(out);
  // The object module is complete all the same.
  std::string object = read(dir_ / "PROG.MPO");
  EXPECT_NE(object.find("\n:"), std::string::npos) << object;
}

/// A source of three modules, so that its assembly goes through $TEMP.DAT; `tag`
/// makes its symbols, values and module names its own.
std::string ThreeModules(char tag) {
  std::string text;
  for (int m = 1; m <= 3; ++m) {
    text += std::string(" IDT '") + tag + std::to_string(m) + "'\n";
    for (int i = 0; i < 1500; ++i) {
      text += tag + std::to_string(i) + " BYTE " + std::to_string((i * m + tag) % 256) + "\n";
    }
    text += std::string(" DATA ") + tag + "7," + tag + "1499\n END\n";
  }
  return text;
}

TEST_F(BinaryOutputs, TwoRunsInOneDirectoryAtOnceKeepTheirOwnAssemblies) {
  const fs::path solo[2] = {dir_ / "soloA", dir_ / "soloB"};
  const fs::path both = dir_ / "both";
  for (const fs::path& d : {solo[0], solo[1], both}) fs::create_directory(d);
  put(solo[0], "a.asm", ThreeModules('A'));
  put(solo[1], "b.asm", ThreeModules('B'));
  put(both, "a.asm", ThreeModules('A'));
  put(both, "b.asm", ThreeModules('B'));
  const fs::path out = dir_ / "console";
  EXPECT_EQ(finish(start(solo[0], "a;", out)), 0) << read(out);
  EXPECT_EQ(finish(start(solo[1], "b;", out)), 0) << read(out);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t a = start(both, "a;", dir_ / "consoleA");
    pid_t b = start(both, "b;", dir_ / "consoleB");
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    for (const char* name : {"A.LST", "A.MPO"}) EXPECT_EQ(read(both / name), read(solo[0] / name));
    for (const char* name : {"B.LST", "B.MPO"}) EXPECT_EQ(read(both / name), read(solo[1] / name));
    // The scratch file left is the whole one of either run, never a mixture.
    std::string temp = read(both / "$TEMP.DAT");
    EXPECT_TRUE(temp == read(solo[0] / "$TEMP.DAT") || temp == read(solo[1] / "$TEMP.DAT"));
    EXPECT_FALSE(temp.empty());
  }
  // No temporary names are left behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(both)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 8);  // a.asm b.asm A.LST A.MPO B.LST B.MPO $TEMP.DAT $NLIB.DAT
}

}  // namespace
}  // namespace zarn
