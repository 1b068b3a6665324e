// Helpers shared by the tests: run the whole assembler in-process on a memory host,
// compare texts byte for byte and report the first difference.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory_host.h"

namespace zarn::test {

struct RunResult {
  int status = -1;
  std::string console;
};

/// Runs the assembler with `args` on `host` (files and console input prepared).
RunResult Assemble(MemoryHost& host, const std::vector<std::string>& args);

/// Compares two texts; on a difference the failure names the first differing line
/// and column and shows both lines (form feeds and trailing blanks made visible).
::testing::AssertionResult SameText(const std::string& expected, const std::string& actual);

/// Reads a file below tests/data (fails the test when it is missing).
std::string ReadTestData(const std::string& relativePath);

/// A MemoryHost whose clock is 2026-12-21 10:52:00.
MemoryHost MakeHost();

}  // namespace zarn::test
