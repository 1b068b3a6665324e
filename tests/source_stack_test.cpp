// The source files: reading the main source, COPY nesting up to 10 files, and the
// refusal of an eleventh.
#include "source/source_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

// Runs the nested source reader on files held in memory, so that opens, ends of file and returns
// to an outer file show in the text that comes back. Each test opens the main source first;
// NextLine then reads from the innermost open file, Copy opens another on top of it and PopSource
// goes back to the one below. Copy and NextLine share one scanner buffer, so each overwrites the
// line the other left there.
class SourceStackTest : public ::testing::Test {
 protected:
  SourceStackTest() : as(host) {
    host.files["MAIN.ASM"] = "M1\nM2\nM3\n";
    // C11 exists too, so its refusal at level 10 comes from the depth and not from a missing file.
    // Two lines per file let a test leave one half read and see where it resumes.
    for (int i = 1; i <= 11; ++i) {
      std::string n = std::to_string(i);
      host.files["C" + n] = "C" + n + " FIRST\nC" + n + " SECOND\n";
    }
  }

  void Pass2() {
    as.pass = 2;
    as.diag.recordingOn = true;
  }

  /// The COPY operand `operand`, scanner on its first character.
  bool Copy(const std::string& operand) {
    LoadLine(as.scan, operand);
    NextChar(as.scan);
    return OpenCopyFile(as);
  }

  std::string NextLine() {
    ReadSourceLine(as.sources, as.scan);
    std::string text(as.scan.lineBuffer + 1, kLineWidth);
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  std::vector<int> Codes() const { return test::RecordedCodes(as.diag); }

  // Must stay declared before `as`: members are built in this order, and the assembly is
  // constructed from the host.
  MemoryHost host;
  Assembly as;
};

TEST_F(SourceStackTest, ReadsTheMainSourceLineByLine) {
  ASSERT_TRUE(OpenMainSource(as, "MAIN.ASM", NulName::kNullDevice));
  EXPECT_EQ(as.sources.copyLevel, 0);
  EXPECT_EQ(NextLine(), "M1");
  EXPECT_EQ(as.scan.column, 0);
  EXPECT_EQ(NextLine(), "M2");
  EXPECT_FALSE(SourceAtEnd(as.sources));
  EXPECT_EQ(NextLine(), "M3");
  // The end shows as soon as the last line has been read, without a further read that fails.
  EXPECT_TRUE(SourceAtEnd(as.sources));
  EXPECT_EQ(NextLine(), "") << "an ended file reads as a blank line";
  EXPECT_FALSE(PopSource(as.sources)) << "nothing to pop at the main source";
  EXPECT_EQ(as.sources.copyLevel, 0);

  ASSERT_TRUE(ReopenMainSource(as));
  EXPECT_EQ(NextLine(), "M1");
  EXPECT_FALSE(OpenMainSource(as, "MISSING.ASM", NulName::kNullDevice));
}

TEST_F(SourceStackTest, LinesAreCutAt115Columns) {
  // The B lands in column 115 and is kept; the C would be column 116, which must stay blank.
  host.files["LONG.ASM"] = std::string(114, 'A') + "BC\n";
  ASSERT_TRUE(OpenMainSource(as, "LONG.ASM", NulName::kNullDevice));
  ReadSourceLine(as.sources, as.scan);
  EXPECT_EQ(as.scan.lineBuffer[114], 'A');
  EXPECT_EQ(as.scan.lineBuffer[115], 'B');
  EXPECT_EQ(as.scan.lineBuffer[116], ' ');
}

TEST_F(SourceStackTest, TenNestedCopyFilesAndTheEleventhRefused) {
  ASSERT_TRUE(OpenMainSource(as, "MAIN.ASM", NulName::kNullDevice));
  Pass2();
  EXPECT_EQ(NextLine(), "M1");
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE("COPY C" + std::to_string(i));
    ASSERT_TRUE(Copy("C" + std::to_string(i)));
    EXPECT_EQ(as.sources.copyLevel, i);
    EXPECT_EQ(NextLine(), "C" + std::to_string(i) + " FIRST");
  }
  EXPECT_TRUE(Codes().empty());
  EXPECT_FALSE(Copy("C11"));
  EXPECT_EQ(Codes(), std::vector<int>{23});
  EXPECT_EQ(as.sources.copyLevel, 10);
  // Each file resumes after the line it stopped at.
  EXPECT_EQ(NextLine(), "C10 SECOND");
  // On entry to each round file Ci has given both its lines. Popping it exposes C(i-1), which has
  // given only its FIRST line; after C1 the main source continues with M2.
  for (int i = 10; i >= 1; --i) {
    SCOPED_TRACE("pop C" + std::to_string(i));
    EXPECT_TRUE(SourceAtEnd(as.sources));
    EXPECT_TRUE(PopSource(as.sources));
    if (i > 1) {
      EXPECT_EQ(NextLine(), "C" + std::to_string(i - 1) + " SECOND");
    }
  }
  EXPECT_EQ(as.sources.copyLevel, 0);
  EXPECT_EQ(NextLine(), "M2");
}

TEST_F(SourceStackTest, PassOneRefusesSilently) {
  ASSERT_TRUE(OpenMainSource(as, "MAIN.ASM", NulName::kNullDevice));
  as.pass = 1;
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(Copy("C" + std::to_string(i)));
  EXPECT_FALSE(Copy("C11"));
  EXPECT_FALSE(Copy("NOFILE"));
  EXPECT_EQ(as.diag.diagnosticCount, 0);
  EXPECT_EQ(as.sources.copyLevel, 10);
}

TEST_F(SourceStackTest, CopyOperand) {
  // A name of 59 characters is the longest taken: in the case with EXTRA appended, the rest is
  // dropped without a diagnostic and this file opens.
  const std::string name59(59, 'N');
  host.files[name59] = "LONG NAME\n";
  host.files["sub/inc.asm"] = "LOWER\n";
  host.files["EMPTY"] = "";
  struct Case {
    std::string operand;
    bool opened;
    std::vector<int> codes;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      {"C1 COMMENT", true, {}, "C1 FIRST"},
      {"C1,X", false, {23}, ""},  // the comma belongs to the name
      {"sub/inc.asm", true, {}, "LOWER"},
      {name59 + "EXTRA", true, {}, "LONG NAME"},
      {"NOFILE", false, {23}, ""},
      {" C1", false, {29}, ""},
      {"", false, {29}, ""},
      {"EMPTY", true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operand: [" + c.operand + "]");
    // Opening the main source again also drops the COPY file the previous case left open, so the
    // level starts from 0.
    ASSERT_TRUE(OpenMainSource(as, "MAIN.ASM", NulName::kNullDevice));
    Pass2();
    as.diag.diagnosticCount = 0;
    EXPECT_EQ(Copy(c.operand), c.opened);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(as.sources.copyLevel, c.opened ? 1 : 0);
    if (c.opened) {
      if (c.firstLine.empty()) {
        EXPECT_TRUE(SourceAtEnd(as.sources));
      } else {
        EXPECT_EQ(NextLine(), c.firstLine);
      }
    }
  }
}

}  // namespace
}  // namespace zarn
