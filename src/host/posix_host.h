// The real host: POSIX files, standard input/output, the system clock.
#pragma once

#include <signal.h>

#include <memory>

#include "host/host.h"

namespace zarn {

/// Creating one installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT that remove
/// the temporary files of unfinished outputs (and an empty scratch directory) before
/// the signal ends the process, and
/// ignores SIGPIPE (a closed standard output then fails the run like a full disk).
class PosixHost : public Host {
 public:
  PosixHost();
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;
  std::unique_ptr<InputFile> openRead(const std::string& name, NulName nul,
                                      OpenError* why = nullptr,
                                      std::string* reason = nullptr) override;
  std::unique_ptr<OutputFile> create(const std::string& name, NulName nul,
                                     std::string* reason = nullptr) override;
  bool sameFile(const std::string& a, const std::string& b, NulName nul) override;
  void consoleWrite(std::string_view text) override;
  bool flushConsole() override;
  void errorWrite(std::string_view text) override;
  bool consoleReadLine(std::string& line) override;
  bool consoleInputIsTerminal() override;
  std::string makeScratchDirectory(std::string* reason = nullptr) override;
  void removeScratchDirectory(const std::string& dir) override;
  std::tm now() override;
  std::string clockFault() override;
  std::string existingName(const std::string& name, NulName nul) override;
  void holdStopSignals() override;
  void releaseStopSignals() override;
  std::vector<std::string> listFiles(const std::string& dir, std::size_t limit) override;
  bool errorIsTerminal() override;
  bool removeFile(const std::string& name, NulName nul, std::string* reason) override;
  bool environmentVariable(const std::string& name, std::string& value) override;
  ~PosixHost() override;

 private:
  struct FolderCache;
  std::unique_ptr<FolderCache> folders_;
  bool consoleFailed_ = false;
  int holds_ = 0;
  sigset_t heldMask_{};
};

}  // namespace zarn
