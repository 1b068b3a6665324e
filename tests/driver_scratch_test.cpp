// Where the scratch files $TEMP.DAT and $NLIB.DAT go: option mode writes them in a
// private directory that is removed when the run ends, whatever its outcome;
// --save-temps and the dialogue leave them in the current directory; the bytes are
// the same in every case.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "services/fatal_halt.h"
#include "support/harness.h"
#include "support/process.h"

namespace zarn::test {
namespace {

// Two modules (so that $TEMP.DAT has records) and a macro (so that $NLIB.DAT has
// some); the second module copies a file, which lets a test stop the run there.
constexpr const char* kSource =
    "MAC    $MACRO X\n"
    "       NOP\n"
    "       $END\n"
    "       MAC  1\n"
    "       END\n"
    "       COPY PART.ASM\n"
    "       END\n";
constexpr const char* kPart = "       NOP\n";

MemoryHost HostWithSource() {
  MemoryHost host = MakeHost();
  host.files["PROG.ASM"] = kSource;
  host.files["PART.ASM"] = kPart;
  return host;
}

/// The files under `dir` + "/" in `files`.
std::vector<std::string> FilesUnder(const std::map<std::string, std::string>& files,
                                    const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, text] : files) {
    if (name.rfind(dir + "/", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(ScratchFiles, OptionModeWritesThemInAPrivateDirectoryAndRemovesIt) {
  // The dialogue leaves them in the current directory: the reference bytes.
  MemoryHost dialogue = HostWithSource();
  ASSERT_EQ(RunAssembler({"PROG;"}, dialogue), kExitOk);
  const std::string temp = dialogue.files["$TEMP.DAT"];
  const std::string nlib = dialogue.files["$NLIB.DAT"];
  ASSERT_FALSE(temp.empty());
  ASSERT_FALSE(nlib.empty());
  EXPECT_EQ(dialogue.scratchDirectoriesMade, 0);

  MemoryHost host = HostWithSource();
  host.environment["TMPDIR"] = "/var/tmp/me";
  ASSERT_EQ(RunAssembler({"-q", "-l", "prog.lst", "PROG.ASM"}, host), kExitOk) << host.errors;
  EXPECT_EQ(host.errors, "");
  ASSERT_EQ(host.scratchDirectoriesMade, 1);
  const std::string dir = host.lastScratchDirectory;
  EXPECT_EQ(dir, "/var/tmp/me/zarnasm-1");
  EXPECT_TRUE(host.scratchDirectories.empty()) << "the directory was not removed";
  EXPECT_TRUE(FilesUnder(host.files, dir).empty());
  // Written there with the dialogue's bytes, then removed.
  EXPECT_EQ(host.removedFiles, (std::map<std::string, std::string>{{dir + "/$TEMP.DAT", temp},
                                                                   {dir + "/$NLIB.DAT", nlib}}));
  EXPECT_EQ(host.files.count("$TEMP.DAT"), 0u);
  EXPECT_EQ(host.files.count("$NLIB.DAT"), 0u);
  // The outputs are those of the dialogue.
  EXPECT_TRUE(SameText(dialogue.files["PROG.MPO"], host.files["PROG.mpo"]));
  EXPECT_TRUE(SameText(dialogue.files["PROG.LST"], host.files["prog.lst"]));

  // Each run has a directory of its own; a host that runs many (the playground) keeps
  // only the last one's record.
  ASSERT_EQ(RunAssembler({"-q", "PROG.ASM"}, host), kExitOk) << host.errors;
  EXPECT_EQ(host.lastScratchDirectory, "/var/tmp/me/zarnasm-2");
  EXPECT_TRUE(host.scratchDirectories.empty());
  EXPECT_EQ(host.removedFiles.size(), 2u);
  EXPECT_EQ(host.removedFiles.count("/var/tmp/me/zarnasm-2/$NLIB.DAT"), 1u);
}

TEST(ScratchFiles, SaveTempsLeavesThemInTheCurrentDirectory) {
  MemoryHost dialogue = HostWithSource();
  ASSERT_EQ(RunAssembler({"PROG;"}, dialogue), kExitOk);

  MemoryHost host = HostWithSource();
  ASSERT_EQ(RunAssembler({"--save-temps", "-q", "PROG.ASM"}, host), kExitOk) << host.errors;
  EXPECT_EQ(host.scratchDirectoriesMade, 0);
  EXPECT_EQ(host.files["$TEMP.DAT"], dialogue.files["$TEMP.DAT"]);
  EXPECT_EQ(host.files["$NLIB.DAT"], dialogue.files["$NLIB.DAT"]);

  // Left in the current directory, they may replace nothing the run reads or writes.
  MemoryHost clash = HostWithSource();
  EXPECT_EQ(RunAssembler({"--save-temps", "-q", "-o", "$NLIB.DAT", "PROG.ASM"}, clash),
            kExitFailure);
  EXPECT_NE(clash.errors.find("$NLIB.DAT"), std::string::npos) << clash.errors;
  // In a directory of their own they meet nothing of the run.
  MemoryHost own = HostWithSource();
  EXPECT_EQ(RunAssembler({"-q", "-o", "$NLIB.DAT", "PROG.ASM"}, own), kExitOk) << own.errors;
  EXPECT_FALSE(own.files["$NLIB.DAT"].empty());  // the object
}

TEST(ScratchFiles, TheDirectoryIsRemovedWhateverTheOutcome) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::function<void(MemoryHost&)> prepare;
    int status;
    bool scratchWritten;  // $TEMP.DAT came with a created object
  };
  Reporting gnu;
  gnu.form = DiagnosticForm::kGnu;
  const Case cases[] = {
      {"errors in the source",
       {"-q", "PROG.ASM"},
       [](MemoryHost& h) { h.files["PART.ASM"] = "       BOGUS\n"; },
       kExitErrors,
       true},
      {"a fatal halt in pass 1",
       {"-q", "PROG.ASM"},
       [gnu](MemoryHost& h) {
         h.beforeOpen = [gnu](MemoryHost& m, const std::string& name) {
           if (name == "PART.ASM") FatalHalt(m, gnu, "");
         };
       },
       kExitFailure,
       true},
      {"memory exhausted",
       {"-q", "PROG.ASM"},
       [](MemoryHost& h) {
         h.beforeOpen = [](MemoryHost&, const std::string& name) {
           if (name == "PART.ASM") throw std::bad_alloc();
         };
       },
       kExitFailure,
       true},
      {"an object that cannot be created",
       {"-q", "PROG.ASM"},
       [](MemoryHost& h) { h.unwritable["PROG.mpo"] = true; },
       kExitFailure,
       false},
      {"a listing that cannot be created",
       {"-q", "-l", "p.lst", "PROG.ASM"},
       [](MemoryHost& h) { h.unwritable["p.lst"] = true; },
       kExitFailure,
       true},
      {"a listing that cannot be written",
       {"-q", "-l", "p.lst", "PROG.ASM"},
       [](MemoryHost& h) { h.unclosable["p.lst"] = true; },
       kExitFailure,
       true},
      {"the source read anew in pass 2 is gone",
       {"-q", "PROG.ASM"},
       [](MemoryHost& h) {
         h.beforeOpen = [](MemoryHost& m, const std::string& name) {
           if (name == "PART.ASM") m.files.erase("PROG.ASM");
         };
       },
       kExitFailure,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host = HostWithSource();
    c.prepare(host);
    EXPECT_EQ(RunAssembler(c.args, host), c.status) << host.errors;
    ASSERT_EQ(host.scratchDirectoriesMade, 1);
    const std::string dir = host.lastScratchDirectory;
    EXPECT_TRUE(host.scratchDirectories.empty()) << "the directory was not removed";
    EXPECT_TRUE(FilesUnder(host.files, dir).empty());
    EXPECT_EQ(host.removedFiles.count(dir + "/$TEMP.DAT"), c.scratchWritten ? 1u : 0u);
    EXPECT_EQ(host.files.count("$TEMP.DAT"), 0u);
  }
}

TEST(ScratchFiles, NoDirectoryWhenNothingIsAssembled) {
  // A source that cannot be read, -M and the dialogue make none.
  const std::vector<std::vector<std::string>> runs = {
      {"-q", "MISSING.ASM"}, {"-M", "PROG.ASM"}, {"PROG;"}, {"--help"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args.back());
    MemoryHost host = HostWithSource();
    RunAssembler(args, host);
    EXPECT_EQ(host.scratchDirectoriesMade, 0);
  }
}

TEST(ScratchFiles, ADirectoryThatCannotBeMadeStopsTheRunBeforeAnyOutput) {
  MemoryHost host = HostWithSource();
  host.unwritable["/tmp"] = true;
  EXPECT_EQ(RunAssembler({"-l", "p.lst", "PROG.ASM"}, host), kExitFailure);
  EXPECT_EQ(host.errors,
            "zarnasm: error: Unable to create a scratch directory: /tmp/zarnasm-XXXXXX: "
            "Permission denied\n");
  EXPECT_EQ(host.files.size(), 2u) << "an output was written";
  EXPECT_EQ(host.scratchDirectoriesMade, 0);
}

TEST(ScratchFiles, TheBuiltProgramLeavesNoneInTmpdirOrTheCurrentDirectory) {
  ScratchDir dir;
  dir.put("work/PROG.ASM", kSource);
  dir.put("work/PART.ASM", kPart);
  std::filesystem::create_directories(dir.path() / "tmp");
  ProcessSetup setup(dir.path() / "work");
  setup.environment["TMPDIR"] = (dir.path() / "tmp").string();
  setup.environment["SOURCE_DATE_EPOCH"] = "1798282800";

  ProcessResult options = RunProcess(ZARN_BINARY, {"-q", "-l", "prog.lst", "PROG.ASM"}, setup);
  EXPECT_EQ(options.status, 0) << options.err;
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"work/PART.ASM", "work/PROG.ASM",
                                                   "work/PROG.mpo", "work/prog.lst"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));

  ProcessResult kept = RunProcess(ZARN_BINARY, {"--save-temps", "-q", "PROG.ASM"}, setup);
  EXPECT_EQ(kept.status, 0) << kept.err;
  const std::string temp = dir.read("work/$TEMP.DAT");
  const std::string nlib = dir.read("work/$NLIB.DAT");
  EXPECT_FALSE(temp.empty());
  EXPECT_FALSE(nlib.empty());
  // The same bytes as the dialogue's.
  ProcessResult dialogue = RunProcess(ZARN_BINARY, {"PROG;"}, setup);
  EXPECT_EQ(dialogue.status, 0) << dialogue.err;
  EXPECT_EQ(dir.read("work/$TEMP.DAT"), temp);
  EXPECT_EQ(dir.read("work/$NLIB.DAT"), nlib);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));

  // A TMPDIR where no directory can be made stops the run before any output.
  setup.environment["TMPDIR"] = (dir.path() / "missing").string();
  ProcessResult refused = RunProcess(ZARN_BINARY, {"-q", "-o", "new.mpo", "PROG.ASM"}, setup);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "zarnasm: error: Unable to create a scratch directory: " +
                             (dir.path() / "missing").string() +
                             "/zarnasm-XXXXXX: No such file or directory\n");
  EXPECT_EQ(dir.read("work/new.mpo"), "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "work/new.mpo"));
}

}  // namespace
}  // namespace zarn::test
