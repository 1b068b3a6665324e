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
  std::unique_ptr<InputFile> OpenRead(const std::string& name, NulName nul,
                                      OpenError* why = nullptr,
                                      std::string* reason = nullptr) override;
  std::unique_ptr<OutputFile> Create(const std::string& name, NulName nul,
                                     std::string* reason = nullptr) override;
  bool SameFile(const std::string& a, const std::string& b, NulName nul) override;
  void ConsoleWrite(std::string_view text) override;
  bool FlushConsole() override;
  void ErrorWrite(std::string_view text) override;
  bool ConsoleReadLine(std::string& line) override;
  bool ConsoleInputIsTerminal() override;
  std::string MakeScratchDirectory(std::string* reason = nullptr) override;
  void RemoveScratchDirectory(const std::string& dir) override;
  std::tm Now() override;
  std::string ClockFault() override;
  std::string ExistingName(const std::string& name, NulName nul) override;
  void HoldStopSignals() override;
  void ReleaseStopSignals() override;
  std::vector<std::string> ListFiles(const std::string& dir, std::size_t limit) override;
  bool ErrorIsTerminal() override;
  bool RemoveFile(const std::string& name, NulName nul, std::string* reason) override;
  bool EnvironmentVariable(const std::string& name, std::string& value) override;
  ~PosixHost() override;

 private:
  struct FolderCache;
  std::unique_ptr<FolderCache> folders_;
  bool consoleFailed_ = false;
  int holds_ = 0;
  sigset_t heldMask_{};
};

}  // namespace zarn
