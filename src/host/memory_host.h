// An in-memory host for tests: files served from strings, every written file and the
// console captured, a fixed clock, scripted console replies.
#pragma once

#include <ctime>
#include <deque>
#include <map>
#include <string>

#include "host/host.h"

namespace zarn {

/// Names follow the rules of every host: the base name NUL is the null device, '\'
/// is '/', and a name to be read that is not in `files` falls back to a key equal to
/// it ignoring case. A created file appears in `files` at once (empty) and grows as
/// it is written, so a test can read it back before or after close().
class MemoryHost : public Host {
 public:
  MemoryHost();
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<OutputFile> create(const std::string& name) override;
  bool replaceFile(const std::string& name, std::string_view data) override;
  void consoleWrite(std::string_view text) override;
  void errorWrite(std::string_view text) override { errors.append(text); }
  bool consoleReadLine(std::string& line) override;
  std::tm now() override { return clock; }
  std::string clockFault() override { return clockProblem; }
  std::string existingName(const std::string& name) override;

  /// Files by name: inputs put here by the test, outputs written by the run.
  std::map<std::string, std::string> files;
  /// Names that cannot be created (to test output failures).
  std::map<std::string, bool> unwritable;
  /// Names whose close() fails after the writes (to test "Unable to write").
  std::map<std::string, bool> unclosable;
  std::string console;                   // everything written to the console
  std::string errors;                    // everything written to standard error
  std::deque<std::string> consoleInput;  // replies; empty = input ended
  std::tm clock{};                       // defaults to 2026-12-21 10:52:00
  std::string clockProblem;              // what clockFault() reports; empty = none
};

}  // namespace zarn
