// The size check of debug builds: a statement that pass 2 emits with another length
// than pass 1 reserved stops the run, except where the two passes are meant to
// differ.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "host/memory_host.h"
#include "source/scanner.h"
#include "statements/size_check.h"
#include "support/listing_probe.h"

namespace zarn::test {
namespace {

#ifdef NDEBUG
#define SKIP_WITHOUT_SIZE_CHECK() GTEST_SKIP() << "the size check is compiled out"
#else
#define SKIP_WITHOUT_SIZE_CHECK() (void)0
#endif

/// A memory host whose error output reaches standard error, where a death test
/// looks for the message.
class StderrHost : public MemoryHost {
 public:
  void ErrorWrite(std::string_view text) override { std::cerr << text; }
};

const Name6 kInc = MakeName6("INC");
const Name6 kClr = MakeName6("CLR");

/// A check holding one module in which pass 1 reserved `reserved` bytes for INC R5.
SizeCheck OneStatement(Scanner& scan, int reserved) {
  SizeCheck check;
  LoadLine(scan, " INC R5");
  StartSizeCheckModule(check, 1);
  NoteReservedSize(check, scan, kInc, reserved);
  StartSizeCheckModule(check, 2);
  return check;
}

TEST(SizeCheckDeathTest, AnotherLengthInPassTwoStopsTheRun) {
  SKIP_WITHOUT_SIZE_CHECK();
  EXPECT_DEATH(
      {
        StderrHost host;
        Scanner scan;
        SizeCheck check = OneStatement(scan, 1);
        CheckEmittedSize(check, scan, kInc, host, 2);
      },
      "pass 1 reserved 1 bytes, pass 2 emitted 2 for\n INC R5");
}

TEST(SizeCheck, DifferencesTheDesignAllows) {
  SKIP_WITHOUT_SIZE_CHECK();
  struct Case {
    const char* what;
    const char* pass2Line;
    Name6 pass2Mnemonic;
    SizeLeeway leeway;
    int emitted;
  };
  const Case cases[] = {
      {"same length", " INC R5", kInc, {}, 2},
      {"MOVD @x counted as a word", " INC R5", kInc, {1, 0, -1}, 1},
      {"a register operand with another value in pass 2", " INC R5", kInc, {0, 5, -1}, 1},
      {"pass 2 stops at its limit", " INC R5", kInc, {0, 0, 1}, 1},
      {"a damaged reference read other state", " INC R5", kInc, {0, 0, -1, true}, 3},
      {"a macro put another value into the line", " INC R6", kInc, {}, 1},
      {"a condition chose another statement", " INC R5", kClr, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost host;
    Scanner scan;
    SizeCheck check = OneStatement(scan, 2);
    LoadLine(scan, c.pass2Line);
    CheckEmittedSize(check, scan, c.pass2Mnemonic, host, c.emitted, c.leeway);
    EXPECT_EQ(host.errors, "");
  }
}

TEST(SizeCheckDeathTest, LeewayCoversOnlyItsOwnDifference) {
  SKIP_WITHOUT_SIZE_CHECK();
  // One uncoded byte does not explain two, and a limit only a shorter result.
  EXPECT_DEATH(
      {
        StderrHost host;
        Scanner scan;
        SizeCheck check = OneStatement(scan, 3);
        CheckEmittedSize(check, scan, kInc, host, 1, {1, 0, -1});
      },
      "pass 1 reserved 3 bytes, pass 2 emitted 1");
  EXPECT_DEATH(
      {
        StderrHost host;
        Scanner scan;
        SizeCheck check = OneStatement(scan, 1);
        CheckEmittedSize(check, scan, kInc, host, 2, {0, 0, 2});
      },
      "pass 1 reserved 1 bytes, pass 2 emitted 2");
}

TEST(SizeCheckDeathTest, StatementsPairModuleByModule) {
  SKIP_WITHOUT_SIZE_CHECK();
  // Module 1 stopped pairing early; module 2 is still checked from its own start.
  EXPECT_DEATH(
      {
        StderrHost host;
        Scanner scan;
        SizeCheck check;
        LoadLine(scan, " INC R5");
        StartSizeCheckModule(check, 1);
        NoteReservedSize(check, scan, kInc, 2);
        NoteReservedSize(check, scan, kInc, 2);
        StartSizeCheckModule(check, 1);
        NoteReservedSize(check, scan, kClr, 1);
        StartSizeCheckModule(check, 2);
        CheckEmittedSize(check, scan, kClr, host, 1);
        StartSizeCheckModule(check, 2);
        CheckEmittedSize(check, scan, kClr, host, 2);
      },
      "pass 1 reserved 1 bytes, pass 2 emitted 2");
}

// Whole assemblies whose passes differ by design run to the end (in debug builds
// under the check); pass 2 reports the labels that moved.
TEST(SizeCheck, AssembliesWithForwardRegistersAndMovdAt) {
  const Outputs out = AssembleSource(
      "       INC  REG\n"
      "L1     MOVD @5,R3\n"
      "       INC  REG\n"
      "L2     NOP\n"
      "REG    EQU  5\n"
      "       END\n");
  EXPECT_EQ(StatementIn(out.listing, "L1     MOVD @5,R3").diagnostics,
            (std::vector<std::string>{"PASS1/PASS2 OPERAND CONFLICT", "INVALID SYMBOL"}));
  EXPECT_EQ(StatementIn(out.listing, "L2     NOP").diagnostics,
            (std::vector<std::string>{"PASS1/PASS2 OPERAND CONFLICT"}));
}

TEST(SizeCheck, AssemblyWhereAnEquFurtherDownGivesARegisterAnotherValue) {
  // Pass 1 reads REG as the label's 0 (INC A, one byte); pass 2 has the EQU's 5
  // from the start (INC R5, two bytes) and finds the label moved.
  const Outputs out = AssembleSource(
      "REG    NOP\n"
      "       INC  REG\n"
      "REG    EQU  R5\n"
      "       END\n");
  EXPECT_EQ(StatementIn(out.listing, "REG    NOP").diagnostics,
            (std::vector<std::string>{"PASS1/PASS2 OPERAND CONFLICT"}));
  EXPECT_NE(out.listing.find(" 0002 0001   D3         INC  REG"), std::string::npos) << out.listing;
}

}  // namespace
}  // namespace zarn::test
