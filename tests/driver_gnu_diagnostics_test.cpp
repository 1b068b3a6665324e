// Diagnostics for editors and logs: FILE:LINE of the statement in the file that holds
// it (a COPY file two levels down, the outermost macro call for generated lines),
// the macro notes, the fatal halt, and a listing that does not depend on the form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "services/fatal_halt.h"
#include "services/packets.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

const std::string kBannerLines = std::string(kBanner) + "\n\n";

const char kMain[] =
    "       IDT  'MAIN'\n"   // 1
    "INNER  $MACRO\n"        // 2
    "       BYTE 300\n"      // 3
    "       MOV  %300,A\n"   // 4
    "       $END\n"          // 5
    "OUTER  $MACRO\n"        // 6
    "       NOP\n"           // 7
    "       INNER\n"         // 8
    "       $END\n"          // 9
    "       BYTE 300\n"      // 10
    "       COPY one.asm\n"  // 11
    "       OUTER\n"         // 12
    "       END\n";          // 13
const char kOne[] =
    "* first level\n"            // 1
    "       COPY inc/two.asm\n"  // 2
    "       JMP  NOWHR\n";       // 3
const char kTwo[] =
    "       NOP\n"        // 1
    "       BYTE 300\n";  // 2

void PutSources(MemoryHost& host) {
  host.files["src/main.asm"] = kMain;
  host.files["src/one.asm"] = kOne;
  host.files["src/inc/two.asm"] = kTwo;
}

TEST(GnuDiagnostics, FileLineAndMacroNotes) {
  MemoryHost host = MakeHost();
  PutSources(host);
  EXPECT_EQ(RunAssembler({"-l", "main.lst", "src/main.asm"}, host), kExitErrors);
  // Each line at its own file, line and column; a generated line at the body line that
  // produced it, with one note per call, innermost first, each at its call.
  EXPECT_TRUE(
      SameText("src/main.asm:10:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
               "   10 |        BYTE 300\n"
               "      |             ^~~\n"
               "src/inc/two.asm:2:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
               "    2 |        BYTE 300\n"
               "      |             ^~~\n"
               "src/one.asm:3:13: error: UNDEFINED SYMBOL 'NOWHR'\n"
               "    3 |        JMP  NOWHR\n"
               "      |             ^~~~~\n"
               "src/one.asm:3:13: error: INVALID EXPRESSION 'NOWHR'\n"
               "    3 |        JMP  NOWHR\n"
               "      |             ^~~~~\n"
               "src/main.asm:3:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
               "    3 |        BYTE 300\n"
               "      |             ^~~\n"
               "src/main.asm:8:8: note: in expansion of macro INNER\n"
               "src/main.asm:12:8: note: in expansion of macro OUTER\n"
               "src/main.asm:4:13: error: EXPRESSION OUT OF BOUNDS '%300'\n"
               "    4 |        MOV  %300,A\n"
               "      |             ^~~~\n"
               "src/main.asm:8:8: note: in expansion of macro INNER\n"
               "src/main.asm:12:8: note: in expansion of macro OUTER\n",
               host.errors));
  // The console keeps the summaries, without the statements.
  EXPECT_TRUE(SameText(kBannerLines + "THE FOLLOWING SYMBOLS ARE UNDEFINED\n"
                                      "  NOWHR \n"
                                      "   3 Errors      3 Warnings\n",
                       host.console));
}

TEST(GnuDiagnostics, QuietLeavesOnlyTheDiagnostics) {
  MemoryHost host = MakeHost();
  PutSources(host);
  EXPECT_EQ(RunAssembler({"-q", "src/main.asm"}, host), kExitErrors);
  EXPECT_EQ(host.console, "");
  EXPECT_EQ(host.errors.rfind("src/main.asm:10:13: warning: ", 0), 0u) << host.errors;
}

TEST(GnuDiagnostics, TheFormChangesNeitherListingNorObject) {
  MemoryHost gnu = MakeHost();
  PutSources(gnu);
  ASSERT_EQ(RunAssembler({"-l", "m.lst", "-o", "m.mpo", "src/main.asm"}, gnu), kExitErrors);
  MemoryHost console = MakeHost();
  PutSources(console);
  ASSERT_EQ(RunAssembler({"--diagnostics=console", "-l", "m.lst", "-o", "m.mpo", "src/main.asm"},
                         console),
            kExitErrors);
  EXPECT_FALSE(gnu.files["m.lst"].empty());
  EXPECT_TRUE(SameText(console.files["m.lst"], gnu.files["m.lst"]));
  EXPECT_TRUE(SameText(console.files["m.mpo"], gnu.files["m.mpo"]));
  // The console form is today's: every statement with a diagnostic echoed with its
  // listing line number and the diagnostic lines under it, nothing on stderr.
  EXPECT_EQ(console.errors, "");
  EXPECT_NE(console.console.find("            10           BYTE 300"), std::string::npos);
  EXPECT_NE(console.console.find(" *********  EXPRESSION OUT OF BOUNDS        \n"),
            std::string::npos);
}

TEST(GnuDiagnostics, SecondModuleKeepsCountingTheFileLines) {
  MemoryHost host = MakeHost();
  host.files["two.asm"] =
      "       IDT  'ONE'\n"
      "       END\n"
      "       IDT  'TWO'\n"
      "       BYTE 300\n"
      "       END\n";
  EXPECT_EQ(RunAssembler({"-q", "--no-source-line", "two.asm"}, host), kExitOk);
  EXPECT_EQ(host.errors, "two.asm:4:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n");
}

TEST(GnuDiagnostics, CopyStatementAndTheFileItReads) {
  MemoryHost host = MakeHost();
  // The label of COPY is checked after the file is opened; it still belongs to the
  // COPY line. The included file's own label follows.
  host.files["m.asm"] = "HERE   NOP\nHERE   COPY inc.asm\n       END\n";
  host.files["inc.asm"] = "* included\nHERE   NOP\n";
  EXPECT_EQ(RunAssembler({"-q", "--no-source-line", "m.asm"}, host), kExitErrors);
  EXPECT_EQ(host.errors,
            "m.asm:2:1: error: DUPLICATE DEFINITION 'HERE'\n"
            "inc.asm:2:1: error: DUPLICATE DEFINITION 'HERE'\n");
}

TEST(GnuDiagnostics, FatalHaltIsOneLine) {
  Reporting gnu;
  gnu.form = DiagnosticForm::kGnu;
  struct Case {
    std::string name;
    std::function<void(MemoryHost&)> halt;
    std::string line;
  };
  const Case cases[] = {
      {"over-long packet", [&](MemoryHost& h) { NewPacket(h, gnu, 16385); },
       "zarnasm: fatal error: ERROR IN NEW$ GETTING PACKET OF LENGTH 00004001\n"},
      {"halt with a reason", [&](MemoryHost& h) { FatalHalt(h, gnu, "out of memory"); },
       "zarnasm: fatal error: out of memory\n"},
      {"halt without a reason", [&](MemoryHost& h) { FatalHalt(h, gnu, ""); },
       "zarnasm: fatal error: ERROR DETECTED PROGRAM HALTED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    EXPECT_THROW(c.halt(host), FatalHaltError);
    EXPECT_EQ(host.errors, c.line);
    EXPECT_EQ(host.console, "");
  }
  // The console form with a reason is the old report with the reason before it.
  MemoryHost console;
  EXPECT_THROW(NewPacket(console, Reporting{}, 16385), FatalHaltError);
  MemoryHost old;
  EXPECT_THROW(NewPacket(old, 16385), FatalHaltError);
  EXPECT_EQ(console.console, old.console);
  EXPECT_EQ(console.errors, "");
}

}  // namespace
}  // namespace zarn::test
