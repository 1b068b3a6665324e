// The driver on the memory host: what a run creates and leaves behind, the console
// lines of failed opens and outputs, and the exit status.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

// Runs the assembler against files held in memory and checks what is left there: the file map, the
// console text, the error text and the exit status. Each test fills a host, sets a fault or a
// terminal flag if it needs one, and then starts the run. Assemble returns status and console
// together for dialogue runs, while RunAssembler returns the status and leaves the texts on the
// host. Both modes are covered, as the arguments alone decide between them. Because console text
// accumulates on a host, a new case normally starts with a new one.
const std::string kBannerLines = std::string(kBanner) + "\n\n";
const std::string kCleanSummary = "   0 Errors      0 Warnings\n";

TEST(RunAssembler, MissingSourceCreatesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> replies;
    std::string console;
  };
  // The first two rows settle the names in the argument, so no prompt appears. In the third,
  // "gone" answers the source prompt and the empty replies accept the bracketed defaults, GONE.LST
  // and GONE.MPO. Replies are not echoed and add no line end, so the prompts and the error run
  // together on one line.
  const Case cases[] = {
      {{"MISSING;"}, {}, "Unable to open MISSING.ASM\n"},
      {{"missing.src,list,obj"}, {}, "Unable to open MISSING.SRC\n"},
      {{},
       {"gone", "", ""},
       "Source File [NUL.ASM]: Listing File [GONE.LST]: Object File [GONE.MPO]: "
       "Unable to open GONE.ASM\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    MemoryHost host = MakeHost();
    // An unrelated file that must remain the only one: the size of 1 checked below counts it.
    host.files["OTHER.ASM"] = " NOP\n";
    host.consoleInput.assign(c.replies.begin(), c.replies.end());
    RunResult r = Assemble(host, c.args);
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(SameText(kBannerLines + c.console, r.console));
    ASSERT_EQ(host.files.size(), 1u) << "a file was created";
  }
}

TEST(RunAssembler, HelpAndVersionAloneExitZero) {
  MemoryHost host = MakeHost();
  EXPECT_EQ(RunAssembler({"--version"}, host), kExitOk);
  EXPECT_EQ(host.console, "zarnasm " ZARN_VERSION "\n" + std::string(kBanner) + "\n");

  // The version text is still on this host and would be searched together with the help text.
  host.console.clear();
  EXPECT_EQ(RunAssembler({"--help"}, host), kExitOk);
  for (const char* part :
       {"Usage: zarnasm", "NUL", "ASM", "LST", "MPO", "Exit status", "  0 ", "  1 ", "  2 "}) {
    EXPECT_NE(host.console.find(part), std::string::npos) << part;
  }
  // Help prints the usage alone, without the banner that starts an ordinary run.
  EXPECT_EQ(host.console.find(kBanner), std::string::npos);
  EXPECT_TRUE(host.files.empty());
}

TEST(RunAssembler, AnyArgumentBeginningWithADashSelectsOptionMode) {
  {
    MemoryHost host = MakeHost();
    EXPECT_EQ(RunAssembler({"--help", "extra"}, host), kExitOk);
    EXPECT_EQ(host.console.rfind("Usage: zarnasm", 0), 0u);
  }
  {
    MemoryHost host = MakeHost();
    host.files["prog"] = " NOP\n END\n";
    // The dash may come in any position, here after the source. "prog" is then opened as written,
    // with no extension added and no upper-casing, and its object is prog.mpo.
    EXPECT_EQ(RunAssembler({"prog", "-q"}, host), kExitOk);
    EXPECT_EQ(host.console, "");
    EXPECT_EQ(host.files.count("prog.mpo"), 1u);
  }
  {
    // Without a dash the same words are dialogue input.
    MemoryHost host = MakeHost();
    // The second word is taken as the listing name, and the object default follows the listing:
    // Q.MPO, not PROG.MPO. The source became PROG.ASM, which this host does not have.
    RunResult r = Assemble(host, {"prog", "q"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(
        SameText(kBannerLines + "Object File [Q.MPO]: Unable to open PROG.ASM\n", r.console));
  }
}

TEST(RunAssembler, RefusedNameWithNoOtherFailsAndCreatesNothing) {
  for (const char* line : {"../prog;", "./sub/prog;", ";"}) {
    SCOPED_TRACE(line);
    MemoryHost host = MakeHost();
    // PROG.ASM is present so that dropping the directory from "../prog;" and carrying on would be
    // noticed.
    host.files["PROG.ASM"] = " NOP\n END\n";
    RunResult r = Assemble(host, {line});
    EXPECT_EQ(r.status, kExitFailure);
    // The first character of each line is already refused: '.' for the two paths and ';' for the
    // empty name. The left side is a std::string by then, so adding line[0] appends one character.
    // The source prompt then appears again, and the run fails because no name follows.
    EXPECT_EQ(r.console, kBannerLines + "invalid character encountered: " + line[0] +
                             "\nSource File [NUL.ASM]: ");
    EXPECT_EQ(host.errors,
              "zarnasm: no usable file name was given; names with directories need option mode "
              "(see zarnasm --help)\n");
    EXPECT_EQ(host.files.size(), 1u) << "a file was created";
  }
}

TEST(RunAssembler, ClockFaultStopsBothModesBeforeAnythingIsWritten) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"PROG;"}, {"-l", "p.lst", "PROG.ASM"}}) {
    SCOPED_TRACE(args[0]);
    MemoryHost host = MakeHost();
    host.files["PROG.ASM"] = " NOP\n END\n";
    // The driver must pass this text on unchanged, with only "zarnasm: " in front and a line end
    // after it. The empty console shows that the run stops even before the banner.
    host.clockProblem = "SOURCE_DATE_EPOCH is not a non-negative decimal number of seconds: 'x'";
    EXPECT_EQ(RunAssembler(args, host), kExitFailure);
    EXPECT_EQ(host.console, "");
    EXPECT_EQ(host.errors, "zarnasm: " + host.clockProblem + "\n");
    EXPECT_EQ(host.files.size(), 1u) << "a file was created";
  }
}

TEST(RunAssembler, EmptySourceCreatesEmptyOutputsAndTempFile) {
  MemoryHost host = MakeHost();
  // Stored in lower case but asked for as PROG.ASM, and still found. The outputs get the
  // upper-case names of the dialogue.
  host.files["prog.asm"] = "";
  RunResult r = Assemble(host, {"PROG;"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_TRUE(SameText(kBannerLines, r.console));
  std::map<std::string, std::string> expected = {
      {"prog.asm", ""}, {"PROG.LST", ""}, {"PROG.MPO", ""}, {"$TEMP.DAT", ""}};
  // The whole map is compared, so $NLIB.DAT must be absent here, although a run that assembles a
  // module leaves it. No summary is printed either: the console holds the banner alone.
  EXPECT_EQ(host.files, expected);
}

TEST(RunAssembler, NullOutputsLeaveOnlyTheScratchFiles) {
  MemoryHost host = MakeHost();
  host.files["PROG.ASM"] = " NOP\n END\n";
  // NUL is given for the listing, and the object default follows it, so neither PROG.LST nor
  // PROG.MPO appears. The summary is still printed.
  RunResult r = Assemble(host, {"PROG,NUL;"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_TRUE(SameText(kBannerLines + kCleanSummary, r.console));
  std::set<std::string> names;
  for (const auto& [name, content] : host.files) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"PROG.ASM", "$TEMP.DAT", "$NLIB.DAT"}));
}

TEST(RunAssembler, ExitStatusFollowsTheDiagnostics) {
  struct Case {
    const char* name;
    std::string source;
    int status;
  };
  // Warnings alone leave the status at success, as with the seven-character label LAB1234. The
  // last row has a clean first module, so the status must cover the whole run and not just one
  // module.
  const Case cases[] = {
      {"clean", " NOP\n END\n", kExitOk},
      {"warning only", "LAB1234 NOP\n END\n", kExitOk},
      {"error", " NOSUCH\n END\n", kExitErrors},
      {"error in the second module", " NOP\n END\n JMP NOWHERE\n END\n", kExitErrors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host = MakeHost();
    host.files["PROG.ASM"] = c.source;
    RunResult r = Assemble(host, {"PROG;"});
    EXPECT_EQ(r.status, c.status) << r.console;
    // Errors in the source do not remove the outputs: both files are there in the failing rows as
    // well.
    EXPECT_EQ(host.files.count("PROG.LST"), 1u);
    EXPECT_EQ(host.files.count("PROG.MPO"), 1u);
  }
}

TEST(RunAssembler, MacroStoreIsLeftAfterTheRun) {
  MemoryHost host = MakeHost();
  host.files["PROG.ASM"] =
      "TWICE $MACRO\n"
      " NOP\n"
      " NOP\n"
      " $END\n"
      " TWICE\n"
      " END\n";
  RunResult r = Assemble(host, {"PROG;"});
  EXPECT_EQ(r.status, kExitOk) << r.console;
  // Must come before the lookup below, which would add an empty entry for a missing file.
  ASSERT_EQ(host.files.count("$NLIB.DAT"), 1u);
  const std::string& nlib = host.files["$NLIB.DAT"];
  // Needed beside the next check, because an empty file has size 0 and 0 % 116 is also 0. Together
  // they accept 116, 232 and so on.
  EXPECT_FALSE(nlib.empty());
  EXPECT_EQ(nlib.size() % 116, 0u);
}

TEST(RunAssembler, OutputFailuresAreReportedAndFailTheRun) {
  {
    SCOPED_TRACE("listing cannot be created");
    MemoryHost host = MakeHost();
    host.files["PROG.ASM"] = " NOP\n END\n";
    // A listing that cannot be created ends the run before assembly, so no summary line comes
    // before the message.
    host.unwritable["PROG.LST"] = true;
    RunResult r = Assemble(host, {"PROG;"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(SameText(kBannerLines + "Unable to create PROG.LST\n", r.console));
    EXPECT_EQ(host.files.count("PROG.LST"), 0u);
  }
  {
    SCOPED_TRACE("object cannot be written");
    MemoryHost host = MakeHost();
    host.files["PROG.ASM"] = " NOP\n END\n";
    // Here creation succeeds and the fault shows when the file is closed. The message therefore
    // follows the summary, and the listing already written is kept.
    host.unclosable["PROG.MPO"] = true;
    RunResult r = Assemble(host, {"PROG;"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(SameText(kBannerLines + kCleanSummary + "Unable to write PROG.MPO\n", r.console));
    EXPECT_FALSE(host.files["PROG.LST"].empty());
  }
  {
    SCOPED_TRACE("scratch file cannot be left");
    MemoryHost host = MakeHost();
    host.files["PROG.ASM"] = " NOP\n END\n";
    // For $TEMP.DAT the failure is reported after the summary, as "write" and not "create". The
    // assembly itself gets to its end, but the run still fails.
    host.unwritable["$TEMP.DAT"] = true;
    RunResult r = Assemble(host, {"PROG;"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(SameText(kBannerLines + kCleanSummary + "Unable to write $TEMP.DAT\n", r.console));
  }
}

TEST(RunAssembler, HostPathsTypedAtATerminalGetAHintOnStandardError) {
  const std::string lead =
      "zarnasm: note: this is the file-name dialogue (names upper-cased, no directories); "
      "for option mode type ";
  const std::string tail = " (see zarnasm --help)\n";
  struct Case {
    std::vector<std::string> args;
    std::string hint;  // empty: none
  };
  // The suggested listing drops the directory and replaces the extension with a lower-case one,
  // keeping the case of the rest: SRC/PROG.ASM gives PROG.lst. The source is repeated exactly as
  // typed. A semicolon or comma marks dialogue input, so "prog;" gets no hint despite its lower
  // case.
  const Case cases[] = {
      {{"prog.asm"}, lead + "zarnasm -l prog.lst prog.asm" + tail},
      {{"prog"}, lead + "zarnasm -l prog.lst prog" + tail},
      {{"src/prog.asm"}, lead + "zarnasm -l prog.lst src/prog.asm" + tail},
      {{"SRC/PROG.ASM"}, lead + "zarnasm -l PROG.lst SRC/PROG.ASM" + tail},
      // Several words, or a name the shell would not take as typed: the general form.
      {{"prog.asm", "x"}, lead + "zarnasm -l LISTING SOURCE" + tail},
      {{"my prog.asm"}, lead + "zarnasm -l LISTING SOURCE" + tail},
      // The dialogue's own forms, and upper-case names, get none.
      {{"PROG"}, ""},
      {{"PROG.ASM"}, ""},
      {{"prog;"}, ""},
      {{"prog,list"}, ""},
      {{"PROG,,OBJ"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
    // Without a terminal on standard input there is never a hint; with one, the
    // standard output and the files are the same all the same.
    MemoryHost script = MakeHost();
    script.files["PROG.ASM"] = "       NOP\n";
    // The row states no status. This run without a terminal supplies it, and the terminal run
    // below must match it along with the console and the files.
    const int status = RunAssembler(c.args, script);
    EXPECT_EQ(script.errors, "");

    MemoryHost terminal = MakeHost();
    terminal.files["PROG.ASM"] = "       NOP\n";
    terminal.inputIsTerminal = true;
    EXPECT_EQ(RunAssembler(c.args, terminal), status);
    EXPECT_EQ(terminal.errors, c.hint);
    EXPECT_EQ(terminal.console, script.console);
    EXPECT_EQ(terminal.files, script.files);
  }
  // Option mode never gives it.
  MemoryHost options = MakeHost();
  options.files["prog.asm"] = "       NOP\n";
  // The terminal flag and a lower-case name would bring the hint in the dialogue, so the empty
  // error text here is due to the mode.
  options.inputIsTerminal = true;
  EXPECT_EQ(RunAssembler({"-q", "prog.asm"}, options), kExitOk);
  EXPECT_EQ(options.errors, "");
}

}  // namespace
}  // namespace zarn::test
