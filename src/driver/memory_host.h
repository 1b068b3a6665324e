// An in-memory host for tests: files served from strings, every written file and the
// console captured, a fixed clock, scripted console replies.
#pragma once

#include <ctime>
#include <deque>
#include <map>
#include <string>

#include "driver/host.h"

namespace zarn {

class MemoryHost : public Host {
 public:
  MemoryHost();
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<OutputFile> create(const std::string& name) override;
  bool replaceFile(const std::string& name, std::string_view data) override;
  void consoleWrite(std::string_view text) override;
  bool consoleReadLine(std::string& line) override;
  std::tm now() override { return clock; }

  /// Files by name: inputs put here by the test, outputs written by the run.
  std::map<std::string, std::string> files;
  /// Names that cannot be created (to test output failures).
  std::map<std::string, bool> unwritable;
  std::string console;                 // everything written to the console
  std::deque<std::string> consoleInput;  // replies; empty = input ended
  std::tm clock{};                     // defaults to 1988-12-21 10:52:00
};

}  // namespace zarn
