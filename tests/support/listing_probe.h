// Reading one statement back out of a listing, for tests that assemble a small source
// and look at what a single line produced.
#pragma once

#include <string>
#include <vector>

namespace zarn::test {

std::vector<std::string> Lines(const std::string& text);
std::string Trim(const std::string& s);

/// What the listing shows for one statement: its location (columns 7 to 10), the
/// object columns of its line and of the lines without source after it, and its
/// diagnostic texts.
struct Listed {
  bool found = false;
  std::string location;
  std::string object;
  std::vector<std::string> diagnostics;
};

/// The statement whose source text (from column 18) is `source`.
Listed StatementIn(const std::string& listing, const std::string& source);

struct Outputs {
  std::string listing;
  std::string object;
};

/// Assembles `source` as T.ASM with the command line "T;".
Outputs AssembleSource(const std::string& source);

/// What one statement of a small source should list.
struct ExpectedStatement {
  std::string object;
  std::vector<std::string> diagnostics;
  const char* location = nullptr;  // not compared when null
};

/// Assembles `source` with END added and checks what the listing shows for the
/// statement whose source text is `line`.
void ExpectStatement(const std::string& source, const std::string& line,
                     const ExpectedStatement& expected);

}  // namespace zarn::test
