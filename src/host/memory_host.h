// An in-memory host for tests: files served from strings, every written file and the
// console captured, a fixed clock, scripted console replies, and the failures of a
// real file system on demand.
#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"

namespace zarn {

/// Names follow the rules of every host: the base name NUL is the null device and '\' is '/'
/// under NulName::kNullDevice, and a name to be read (a run of slashes in it counts as one) that
/// is not in `files` falls back to a key equal to it ignoring case. A created file appears in
/// `files` at once (empty) and grows as it is written, so a test can read it back before or after
/// close(); when it is discarded instead, the entry gets back what it held before (or goes), as a
/// file written under a temporary name leaves the final name untouched.
class MemoryHost : public Host {
 public:
  MemoryHost();
  std::unique_ptr<InputFile> OpenRead(const std::string& name, NulName nul,
                                      OpenError* why = nullptr,
                                      std::string* reason = nullptr) override;
  std::unique_ptr<OutputFile> Create(const std::string& name, NulName nul,
                                     std::string* reason = nullptr) override;
  bool SameFile(const std::string& a, const std::string& b, NulName nul) override;
  void ConsoleWrite(std::string_view text) override;
  bool FlushConsole() override { return !consoleBroken; }
  void ErrorWrite(std::string_view text) override { errors.append(text); }
  bool ConsoleReadLine(std::string& line) override;
  bool ConsoleInputIsTerminal() override { return inputIsTerminal; }
  std::string MakeScratchDirectory(std::string* reason) override;
  void RemoveScratchDirectory(const std::string& dir) override;
  std::tm Now() override { return clock; }
  std::string ClockFault() override { return clockProblem; }
  std::string ExistingName(const std::string& name, NulName nul) override;
  void HoldStopSignals() override { ++stopSignalsHeld; }
  void ReleaseStopSignals() override { --stopSignalsHeld; }
  std::vector<std::string> ListFiles(const std::string& dir, std::size_t limit) override;
  bool ErrorIsTerminal() override { return errorTerminal; }
  bool RemoveFile(const std::string& name, NulName nul, std::string* reason) override;
  bool EnvironmentVariable(const std::string& name, std::string& value) override;

  /// Files by name: inputs put here by the test, outputs written by the run.
  std::map<std::string, std::string> files;
  /// Names that cannot be created (to test output failures); the reason given is
  /// that of a real host, FailureReason(EACCES).
  std::map<std::string, bool> unwritable;
  /// Names whose close() fails after the writes (to test "Unable to write"); the
  /// reason given is FailureReason(ENOSPC).
  std::map<std::string, bool> unclosable;
  /// Names whose output is written completely and cannot be put under its name at
  /// close(), as when the rename of a real host fails; the reason given is
  /// FailureReason(EBUSY).
  std::map<std::string, bool> unrenamable;
  /// Names that exist but are no regular file (a directory, a FIFO, a device); to be
  /// read they give kNotRegularReason. A missing name gives FailureReason(ENOENT).
  std::set<std::string> notRegular;
  /// Called with the name before every OpenRead, so a test can change, add or
  /// remove files between the reads of one run (e.g. between the passes).
  std::function<void(MemoryHost&, const std::string&)> beforeOpen;
  /// Set, every console write fails (a full disk behind standard output): the text
  /// is lost and FlushConsole() reports it.
  bool consoleBroken = false;
  std::string console;                             // everything written to the console
  std::string errors;                              // everything written to standard error
  std::deque<std::string> consoleInput;            // replies; empty = input ended
  std::tm clock{};                                 // defaults to 2026-12-21 10:52:00
  std::string clockProblem;                        // what ClockFault() reports; empty = none
  bool errorTerminal = false;                      // what ErrorIsTerminal() reports
  std::map<std::string, std::string> environment;  // the variables of the run
  bool inputIsTerminal = false;                    // what ConsoleInputIsTerminal() says
  /// The scratch directories that exist now (made in TMPDIR of `environment`, else
  /// /tmp; none can be made there when it is marked in `unwritable`), how many were
  /// ever made and the name of the last one. A host that runs many assemblies (the
  /// playground) keeps no more than these.
  std::set<std::string> scratchDirectories;
  int scratchDirectoriesMade = 0;
  std::string lastScratchDirectory;
  /// The files the last RemoveScratchDirectory removed, with what they held then.
  std::map<std::string, std::string> removedFiles;
  /// How many holds of the stop signals are open.
  int stopSignalsHeld = 0;
  /// Every output put under its name by a successful close(), in order, and whether
  /// the stop signals were held meanwhile.
  struct Placed {
    std::string name;
    bool signalsHeld;
  };
  std::vector<Placed> placed;
};

}  // namespace zarn
