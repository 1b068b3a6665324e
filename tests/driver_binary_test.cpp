// The built executable in a fresh directory: console output, files left behind and
// the exit status, with standard input closed or fed from a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

// Runs the built assembler as a child process in a temporary directory made for each test, and
// compares its exit status, its standard output and the files it leaves. A test places sources
// with put, calls run, then looks at the Outcome and at filesThere and read. The files that carry
// standard input and output lie beside the directory, not in it, so the listing shows only what
// the test and the program put there.
const std::string kBannerLines = std::string(kBanner) + "\n\n";

struct Outcome {
  // An exit status is 0 to 255, so -1 cannot be mistaken for one.
  int status = -1;
  std::string out;
};

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarnbin.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and the
    // terminating zero has to be added because the string's range does not include it.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }

  // A set, because directory iteration has no fixed order.
  std::set<std::string> filesThere() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  // A file that is absent reads as an empty string, so a test expecting an empty file also checks
  // filesThere.
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  /// Runs the binary in the directory with `input` on standard input; its standard
  /// output is collected outside the directory.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    fs::path inPath = dir_.string() + ".in";
    fs::path outPath = dir_.string() + ".out";
    std::ofstream(inPath, std::ios::binary) << input;
    pid_t pid = fork();
    if (pid == 0) {
      int in = open(inPath.c_str(), O_RDONLY);
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Any failure here leaves with 127, which no test expects. _exit skips the exit handlers and
      // buffered output that the child inherited from the test process.
      if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(dir_.c_str()) != 0) {
        _exit(127);
      }
      std::vector<char*> argv;
      std::string program = ZARN_BINARY;
      argv.push_back(program.data());
      // execv takes pointers to non-const characters, so the arguments are copied. The copies must
      // neither move nor change once their pointers are in argv, which ends with a null pointer.
      std::vector<std::string> copies = args;
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails.
      _exit(127);
    }
    Outcome o;
    int wstatus = 0;
    EXPECT_EQ(waitpid(pid, &wstatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(wstatus));
    o.status = WEXITSTATUS(wstatus);
    // Read after waitpid, when the child has written all its output.
    std::ifstream in(outPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    o.out = s.str();
    fs::remove(inPath);
    fs::remove(outPath);
    return o;
  }

  fs::path dir_;
};

TEST_F(BinaryTest, MissingSourceIsOneLineAndNoFile) {
  Outcome o = run({"MISSING;"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, kBannerLines + "Unable to open MISSING.ASM\n");
  EXPECT_TRUE(filesThere().empty());
}

TEST_F(BinaryTest, PromptsReadFromStandardInputUntilItEnds) {
  // One line answers the first of three prompts, and the end of input leaves the other two at
  // their defaults, MISSING.LST and MISSING.MPO. Input is not echoed, so the prompts run together
  // on one line.
  Outcome o = run({}, "missing\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, kBannerLines +
                       "Source File [NUL.ASM]: Listing File [MISSING.LST]: "
                       "Object File [MISSING.MPO]: Unable to open MISSING.ASM\n");
  EXPECT_TRUE(filesThere().empty());
}

TEST_F(BinaryTest, HelpAndVersion) {
  const std::string versionText = "zarnasm " ZARN_VERSION "\n" + std::string(kBanner) + "\n";
  Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, versionText);

  Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: zarnasm", 0), 0u) << help.out;
  EXPECT_TRUE(filesThere().empty());

  // With other arguments it is still the version: a dash selects option mode.
  Outcome notAlone = run({"--version", "x"});
  EXPECT_EQ(notAlone.status, 0);
  EXPECT_EQ(notAlone.out, versionText);
}

TEST_F(BinaryTest, EmptySourceFoundIgnoringCase) {
  put("prog.asm", "");
  Outcome o = run({"prog;"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, kBannerLines);
  // An empty source leaves empty outputs, with no $NLIB.DAT and no count of errors on the console,
  // unlike the two-line source in the next test.
  EXPECT_EQ(filesThere(), (std::set<std::string>{"prog.asm", "PROG.LST", "PROG.MPO", "$TEMP.DAT"}));
  EXPECT_EQ(read("PROG.LST"), "");
  EXPECT_EQ(read("PROG.MPO"), "");
  EXPECT_EQ(read("$TEMP.DAT"), "");
}

TEST_F(BinaryTest, AssemblesWithNullOutputs) {
  put("PROG.ASM", " NOP\n END\n");
  Outcome o = run({"PROG,NUL;"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, kBannerLines + "   0 Errors      0 Warnings\n");
  EXPECT_EQ(filesThere(), (std::set<std::string>{"PROG.ASM", "$TEMP.DAT", "$NLIB.DAT"}));
}

}  // namespace
}  // namespace zarn
