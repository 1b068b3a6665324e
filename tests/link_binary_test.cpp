// The built zarnlink on real files: the date of an absolute module from
// SOURCE_DATE_EPOCH, and a failed link that leaves the folder as it was.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/harness.h"

// Runs the built linker, and in one test the built assembler, as child processes under /bin/sh,
// then checks exit statuses, error text and the files left behind. Each test gets its own
// temporary folder, filled with object files before it starts and removed afterwards. Every run
// changes into that folder first, so the relative names on a command line and in the expected
// messages refer to it. Both launchers overwrite `errors` with the standard error of the latest
// run, so a test has to look at it before starting the next one.
extern char** environ;

namespace zarn {
namespace {

namespace fs = std::filesystem;

class LinkBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time apart. The folder is
    // still emptied first, because a process id can come round again after a run that never
    // reached TearDown.
    dir = fs::temp_directory_path() /
          ("zarnlink-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"demo.mpo", "ext.mpo"}) {
      Write(file, test::ReadTestData(std::string("link/two_modules/") + file));
    }
    Write("u1.mpo", test::ReadTestData("link/link_errors/u1.mpo"));
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  /// Runs zarnlink in the folder with `args`; SOURCE_DATE_EPOCH=`epoch` when given.
  int Link(std::vector<std::string> args, const char* epoch = nullptr) {
    // The linker's path arrives as $0 and the arguments as "$@", so the shell neither splits nor
    // expands them. Because of exec the linker replaces the shell, and the status waited for is
    // its own.
    const std::string script = "cd '" + dir.string() + "' && exec \"$0\" \"$@\" 2>stderr.txt";
    std::vector<std::string> words = {"/bin/sh", "-c", script, ZARN_LINK_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into `words`, which must not grow or change until the spawn is done.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // A SOURCE_DATE_EPOCH inherited from the caller is dropped, so a run without `epoch` has none
    // and a run with it has exactly one.
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("SOURCE_DATE_EPOCH=", 0) != 0) env.push_back(*e);
    }
    if (epoch) env.push_back(std::string("SOURCE_DATE_EPOCH=") + epoch);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    errors = Read("stderr.txt");
    // The capture file goes away again, so that Names() shows only what the linker itself left.
    fs::remove(dir / "stderr.txt");
    // A child ended by a signal gives -1, which no exit status can equal, as those lie in 0 to
    // 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
  std::string errors;
};

TEST_F(LinkBinary, AnAbsoluteModuleIsDatedBySourceDateEpoch) {
  // 86399 is 24 * 3600 - 1, the last second of the first day of 1970, hence 01-01-70 23:59:59
  // below.
  ASSERT_EQ(Link({"-o", "one.mpo", "demo.mpo", "ext.mpo"}, "86399"), 0) << errors;
  ASSERT_EQ(Link({"-o", "two.mpo", "one.mpo"}, "86399"), 0) << errors;
  const std::string one = Read("one.mpo");
  EXPECT_NE(one.find(":      DEMO      01-01-70  23:59:59    XOLVEN  PC3.1 88.005"),
            std::string::npos)
      << one;
  // Linking the finished module alone, with the same time stamp, has to reproduce it byte for
  // byte.
  EXPECT_EQ(Read("two.mpo"), one);
}

TEST_F(LinkBinary, NulNamesAreOrdinaryFilesAndTheNullDeviceStillWorks) {
  // The assembler and the linker in a real folder: nul.* names are files, while
  // /dev/null is the device the system gives. A fixed time stamp makes the two
  // objects comparable when the runs fall in different seconds.
  Write("nul.asm", "       IDT  'NUL'\n       NOP\n       END\n");
  Write("prog.asm", "       IDT  'NUL'\n       NOP\n       END\n");
  auto assemble = [&](const std::string& args) {
    // Unlike in Link, `args` is pasted into the script, so the shell splits it at blanks into
    // options and names.
    const std::string script = "cd '" + dir.string() + "' && SOURCE_DATE_EPOCH=1700000000 \"$0\" " +
                               args + " 2>stderr.txt";
    const pid_t pid = [&] {
      std::vector<std::string> words = {"/bin/sh", "-c", script, ZARN_BINARY};
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      pid_t p = 0;
      return posix_spawn(&p, "/bin/sh", nullptr, nullptr, argv.data(), environ) == 0 ? p : -1;
    }();
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    errors = Read("stderr.txt");
    fs::remove(dir / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(assemble("-q -o NUL.MPO nul.asm"), 0) << errors;
  ASSERT_EQ(assemble("-q -o prog.mpo -l /dev/null prog.asm"), 0) << errors;
  const std::string object = Read("NUL.MPO");
  ASSERT_FALSE(object.empty());
  EXPECT_EQ(object, Read("prog.mpo"));

  // In the record expected below, 01 is the length, 0000 the address, 00 the type and 00 the data;
  // the checksum FF brings the sum of the bytes to zero modulo 256.
  ASSERT_EQ(Link({"-o", "nul.hex", "-m", "/dev/null", "NUL.MPO"}), 0) << errors;
  ASSERT_EQ(Link({"-o", "prog.hex", "prog.mpo"}), 0) << errors;
  // One NOP (00) at 0000, then the end record.
  EXPECT_EQ(Read("nul.hex"), ":0100000000FF\n:00000001FF\n");
  EXPECT_EQ(Read("prog.hex"), Read("nul.hex"));
}

TEST_F(LinkBinary, AFailedLinkLeavesTheFolderAsItWas) {
  // The output name exists beforehand, so a failed run that truncated or replaced it would show in
  // its content, though not in the set of names.
  Write("keep.hex", "old\n");
  const std::set<std::string> before = Names();
  // An undefined symbol ends with status 1, while the two runs after it, which fail on opening or
  // writing a file, end with 2.
  EXPECT_EQ(Link({"-o", "keep.hex", "-m", "keep.map", "-s", "keep.sym", "u1.mpo"}), 1);
  EXPECT_EQ(errors, "u1.mpo:1: error: undefined symbol UNDEF (referred to by U1 (u1.mpo))\n");
  EXPECT_EQ(Link({"-o", "keep.hex", "demo.mpo", "absent.mpo"}), 2);
  EXPECT_EQ(errors, "zarnlink: fatal error: cannot open absent.mpo: No such file or directory\n");
  EXPECT_EQ(Link({"-o", "no/such/dir/x.hex", "demo.mpo", "ext.mpo"}), 2);
  EXPECT_EQ(errors,
            "zarnlink: fatal error: cannot write no/such/dir/x.hex: No such file or directory\n");
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Read("keep.hex"), "old\n");

  // The same output names now succeed. The nine characters compared are the colon, length 09,
  // address 0000 and type 00.
  EXPECT_EQ(Link({"-o", "keep.hex", "-m", "keep.map", "demo.mpo", "ext.mpo"}), 0) << errors;
  EXPECT_EQ(Read("keep.hex").substr(0, 9), ":09000000");
  EXPECT_TRUE(fs::exists(dir / "keep.map"));
}

}  // namespace
}  // namespace zarn
