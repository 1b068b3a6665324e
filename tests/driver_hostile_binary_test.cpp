// Hostile inputs that need the real file system, run with the built executable: a
// FIFO or a device as source or COPY file, outputs on a full disk, in a missing
// folder or named like the source, standard output on a full disk, and a signal in
// the middle of a run. No run may hang; every output is complete or not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/dialogue.h"
#include "support/binary_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

const std::string kBannerLines = std::string(kBanner) + "\n\n";
const std::string kOldListing = "listing of an earlier run\n";
const std::string kOldObject = "object of an earlier run\n";

class HostileBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarnhostile.XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    put("T.LST", kOldListing);
    put("T.MPO", kOldObject);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }

  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  /// Every name in the folder.
  std::set<std::string> names() {
    std::set<std::string> all;
    for (const auto& e : fs::directory_iterator(dir_)) all.insert(e.path().filename().string());
    return all;
  }

  pid_t start(const std::string& arg, int outFd) { return test::StartAssembler(dir_, arg, outFd); }

  /// Waits for the process; a run still going after 20 seconds is a hang, killed.
  static int finish(pid_t pid) {
    int wstatus = 0;
    for (int i = 0; i < 2000; ++i) {
      if (waitpid(pid, &wstatus, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(wstatus));
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    ADD_FAILURE() << "the run hung";
    return -1;
  }

  /// Runs with `arg`, standard output to a file; the status and the console text.
  std::pair<int, std::string> run(const std::string& arg) {
    fs::path out = dir_.string() + ".out";
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int status = finish(start(arg, fd));
    close(fd);
    std::ifstream in(out, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    fs::remove(out);
    return {status, s.str()};
  }

  void expectOldOutputs() {
    EXPECT_EQ(read("T.LST"), kOldListing);
    EXPECT_EQ(read("T.MPO"), kOldObject);
  }

  /// No temporary name is left beside the outputs.
  void expectNoTemporaries() {
    for (const std::string& name : names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }

  fs::path dir_;
};

TEST_F(HostileBinaryTest, AFifoOrADeviceAsSourceIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_ / "T.ASM").c_str(), 0644), 0);
  auto [status, console] = run("T;");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(console, kBannerLines + "Unable to open T.ASM: not a regular file\n");
  expectOldOutputs();

  auto [devStatus, devConsole] = run("/dev/zero,T,T");
  EXPECT_EQ(devStatus, 2);
  EXPECT_EQ(devConsole, kBannerLines + "Unable to open /DEV/ZERO.ASM\n");
}

TEST_F(HostileBinaryTest, AFifoADirectoryOrADeviceAsCopyFileIsACopyError) {
  ASSERT_EQ(mkfifo((dir_ / "PIPE").c_str(), 0644), 0);
  fs::create_directory(dir_ / "SUB");
  put("T.ASM", " COPY PIPE\n COPY SUB\n COPY /dev/zero\n NOP\n END\n");
  auto [status, console] = run("T;");
  EXPECT_EQ(status, 1);
  const std::string error = " *********  COPY FILE OPEN ERROR";
  std::size_t count = 0;
  for (std::size_t at = console.find(error); at != std::string::npos;
       at = console.find(error, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << console;
  EXPECT_NE(read("T.MPO").find("\n:"), std::string::npos);
}

TEST_F(HostileBinaryTest, AnOutputNamedLikeTheSourceIsRefusedAndTheSourceKept) {
  const std::string source = " NOP\n END\n";
  put("T.ASM", source);
  for (const char* arg : {"T,T.ASM,T", "T,T,t.asm", "T,T,T.LST"}) {
    SCOPED_TRACE(arg);
    auto [status, console] = run(arg);
    EXPECT_EQ(status, 2);
    EXPECT_NE(console.find(": the same file as "), std::string::npos) << console;
    EXPECT_EQ(read("T.ASM"), source);
    expectOldOutputs();
    expectNoTemporaries();
  }
}

TEST_F(HostileBinaryTest, OutputsOnAFullDiskOrInAMissingFolderFailTheRun) {
  put("T.ASM", " NOP\n END\n");
  if (std::string why = test::MakeFullDevice(dir_ / "FULL.LST"); !why.empty()) GTEST_SKIP() << why;
  auto [status, console] = run("T,FULL,T");
  EXPECT_EQ(status, 2);
  EXPECT_NE(console.find("Unable to write FULL.LST\n"), std::string::npos) << console;
  EXPECT_NE(read("T.MPO").find("\n:"), std::string::npos) << "the object is complete";

  put("T.MPO", kOldObject);
  auto [missing, missingConsole] = run("T,NOSUCH/T,T");
  EXPECT_EQ(missing, 2);
  EXPECT_EQ(missingConsole, kBannerLines + "Unable to create NOSUCH/T.LST\n");
  expectOldOutputs();
  expectNoTemporaries();
}

TEST_F(HostileBinaryTest, OutputsInAFolderThatCannotBeWrittenFailTheRun) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into every folder";
  put("T.ASM", " NOP\n END\n");
  fs::create_directory(dir_ / "RO");
  put("RO/T.LST", kOldListing);
  fs::permissions(dir_ / "RO", fs::perms::owner_read | fs::perms::owner_exec);
  auto [status, console] = run("T,RO/T,T");
  fs::permissions(dir_ / "RO", fs::perms::owner_all);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(console, kBannerLines + "Unable to create RO/T.LST\n");
  EXPECT_EQ(read("RO/T.LST"), kOldListing);
  EXPECT_EQ(read("T.MPO"), kOldObject) << "the object created first is not kept";
}

TEST_F(HostileBinaryTest, ASourceIsReadAsAStream) {
  // The peak memory, in kilobytes, of a run over `arg`.
  auto peak = [this](const std::string& arg) {
    int fd = open("/dev/null", O_WRONLY);
    pid_t pid = start(arg, fd);
    close(fd);
    int wstatus = 0;
    struct rusage usage {};
    EXPECT_EQ(wait4(pid, &wstatus, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    return usage.ru_maxrss;
  };
  // What a run takes anyway (a sanitizer build takes far more than a plain one).
  put("S.ASM", " NOP\n END\n");
  const long baseline = peak("S;");
  // 32 MB in one line without a line end: memory must not grow with the file.
  {
    std::ofstream out(dir_ / "T.ASM", std::ios::binary);
    out << " NOP\n*";
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 32; ++i) out << block;
  }
  EXPECT_LT(peak("T;"), baseline + 8 * 1024) << "kilobytes at most, over " << baseline;
  EXPECT_LT(fs::file_size(dir_ / "T.LST"), 4096u);
}

TEST_F(HostileBinaryTest, StandardOutputOnAFullDiskFailsTheRun) {
  put("T.ASM", " NOP\n END\n");
  if (std::string why = test::MakeFullDevice(dir_ / "FULL"); !why.empty()) GTEST_SKIP() << why;
  int fd = open((dir_ / "FULL").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(finish(start("T;", fd)), 2);
  close(fd);
}

TEST_F(HostileBinaryTest, ALibraryNamedInEveryCallIsSearchedOnce) {
  // Each call names the library again and uses a mnemonic no library has: the search
  // must not grow with the calls (it used to take minutes of file-system probes).
  fs::create_directory(dir_ / "LIB");
  put("LIB/MMLIST", "SHOW\n");
  std::string source = "LIBX $MACRO\n MLIB 'LIB/M'\n NOSUCH\n $END\n";
  for (int i = 0; i < 3000; ++i) source += " LIBX\n";
  put("T.ASM", source + " END\n");
  const auto begin = std::chrono::steady_clock::now();
  auto [status, console] = run("T,,");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(status, 1);
  EXPECT_NE(console.find("INVALID OPCODE"), std::string::npos);
  EXPECT_LT(seconds, 5.0);
}

TEST_F(HostileBinaryTest, ASignalInTheMiddleOfARunLeavesTheEarlierOutputs) {
  // Every line is an error shown on the console; nobody reads the pipe, so the run
  // stops in pass 2 with both outputs open.
  std::string source;
  for (int i = 0; i < 5000; ++i) source += " BADOP\n";
  put("T.ASM", source + " END\n");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = start("T;", pipeFds[1]);
  close(pipeFds[1]);
  bool writing = false;
  for (int i = 0; i < 1000 && !writing; ++i) {
    int temporaries = 0;
    for (const std::string& name : names()) temporaries += name.find(".tmp") != std::string::npos;
    writing = temporaries == 2;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(writing) << "the outputs were never begun";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, SIGTERM);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  close(pipeFds[0]);
  EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGTERM);
  expectOldOutputs();
  expectNoTemporaries();
}

}  // namespace
}  // namespace zarn
