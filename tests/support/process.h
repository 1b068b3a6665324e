// Running a built program as a child process in a scratch directory, with its
// standard output and standard error collected apart.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zarn::test {

/// A fresh directory under the system's temporary directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Writes `content` to `relative`, creating its directories.
  void put(const std::string& relative, const std::string& content) const;
  /// The content of `relative`; empty when it does not exist.
  std::string read(const std::string& relative) const;
  /// Every regular file below the directory, by relative name with '/'.
  std::vector<std::string> files() const;

 private:
  std::filesystem::path path_;
};

struct ProcessResult {
  bool exited = false;  // false when it was killed by a signal (for example the time limit)
  int status = -1;
  std::string out;
  std::string err;
};

struct ProcessSetup {
  explicit ProcessSetup(std::filesystem::path dir) : directory(std::move(dir)) {}
  std::filesystem::path directory;                 // where the program runs
  std::string input = "/dev/null";                 // the file on standard input
  std::map<std::string, std::string> environment;  // set before the start
  unsigned timeLimitSeconds = 60;                  // killed after this
};

/// Runs `program` with `args` and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessSetup& setup);

/// True when `command` is found on PATH.
bool CommandAvailable(const std::string& command);

}  // namespace zarn::test
