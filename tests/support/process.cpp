/*
 * Runs a program in a forked child and hands back its exit status, standard output and standard
 * error. Both streams go to files in a temporary directory, not to pipes, so the parent can wait
 * first and read afterwards without the child blocking on a full pipe. The directory's destructor
 * deletes it once the texts have been copied into the result.
 */
#include "support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zarn::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "zarntest.XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  // mkdtemp writes the name it chose over the X's, so it needs a writable buffer that ends in a
  // zero.
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = buf.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::put(const std::string& relative, const std::string& content) const {
  fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

std::string ScratchDir::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ScratchDir::files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(path_)) {
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), path_).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessSetup& setup) {
  ScratchDir capture;
  const fs::path outPath = capture.path() / "out";
  const fs::path errPath = capture.path() / "err";
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before chdir, so a relative setup.input is found from the parent's working directory,
    // while a relative program path with a slash is resolved from setup.directory.
    int in = open(setup.input.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(setup.directory.c_str()) != 0) {
      // _exit runs no destructors, so the child leaves the capture directory to the parent. A
      // failed start shows up there as a normal exit with status 127.
      _exit(127);
    }
    for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
    // A pending alarm survives execvp, so it counts against the new program too; 0 would set no
    // limit.
    alarm(setup.timeLimitSeconds);
    std::vector<std::string> copies = args;
    std::string name = program;
    std::vector<char*> argv{name.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(name.c_str(), argv.data());
    _exit(127);
  }
  ProcessResult r;
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "could not run " << program;
    return r;
  }
  r.exited = WIFEXITED(wstatus);
  r.status = r.exited ? WEXITSTATUS(wstatus) : -1;
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

bool CommandAvailable(const std::string& command) {
  const char* path = getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((fs::path(dir) / command).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace zarn::test
