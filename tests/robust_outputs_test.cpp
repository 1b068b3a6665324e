// Outputs against a hostile file system and hostile names, with the built programs
// on real files: names that are devices, FIFOs or links, two spellings of one file,
// outputs over the inputs, names make cannot read, names near the length limit,
// COPY files that copy themselves, big folders, and the library search at scale. The
// parts that need no real files (the order of the library search, the stop signals
// held while the outputs are put in place) run on the memory host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "link/linker.h"
#include "objfmt/object_format.h"
#include "support/harness.h"
#include "support/process.h"

// Most tests run the assembler or the linker as a child process in a scratch folder and check exit
// status, exact messages and the files left behind; the rest call the drivers in-process on a
// MemoryHost. Tests that expect a refusal compare a Snapshot from before the run with one from
// after it, so a stray or changed file fails them. The library tests build their modules with
// ObjectModule and read the load order back from the map with LoadedModules. The last test spawns
// the linker itself, with this environment, because it has to send a signal while the child runs.
extern "C" char** environ;

namespace zarn::test {
namespace {

namespace fs = std::filesystem;

/// `prefix` and the decimal digits of `n`.
std::string Numbered(std::string prefix, int n) {
  // The parameter is a copy, so it can be extended and returned: Numbered("lib", 2) gives lib2.
  prefix += std::to_string(n);
  return prefix;
}

// A minimal program for tests that care where the outputs go rather than what they hold.
const std::string kSource = "       IDT  'T'\n       NOP\n       END\n";

// Relative names in `args` resolve in the scratch folder, which is the child's working folder.
ProcessResult RunIn(const ScratchDir& dir, const char* program,
                    const std::vector<std::string>& args) {
  ProcessSetup setup(dir.path());
  // By the usual convention this variable replaces the current time in outputs, so results do not
  // depend on when the test runs.
  setup.environment["SOURCE_DATE_EPOCH"] = "0";
  // A child that waits forever, for instance on a FIFO without a partner, ends here instead of
  // hanging the whole test run.
  setup.timeLimitSeconds = 60;
  return RunProcess(program, args, setup);
}

// In the tests below status 0 is success, 1 an error in the source, and 2 a refused command line
// or an output that cannot be written.
ProcessResult Asm(const ScratchDir& dir, const std::vector<std::string>& args) {
  return RunIn(dir, ZARN_BINARY, args);
}

ProcessResult Link(const ScratchDir& dir, const std::vector<std::string>& args) {
  return RunIn(dir, ZARN_LINK_BINARY, args);
}

/// Every regular file of the folder with its content, and every other entry by kind.
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(e.path(), dir.path()).string();
    // Links are tested first because is_regular_file follows them: a link to a file would
    // otherwise be recorded as that file's content, and a link replaced by a plain file would go
    // unnoticed.
    if (e.is_symlink()) {
      all[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      all[name] = dir.read(name);
    } else {
      // Folders and FIFOs are noted by name only; reading a FIFO that nobody writes to would
      // block.
      all[name] = "(not a regular file)";
    }
  }
  return all;
}

/// An object module with one byte of code that defines `entry` and refers to `refs`.
std::string ObjectModule(const std::string& name, const std::string& entry,
                         const std::vector<std::string>& refs) {
  objfmt::StringSink sink;
  objfmt::RecordWriter writer;
  std::string name8 = name;
  // resize pads with blanks and cuts what is longer: "MAIN" gets four blanks to fill the eight
  // characters.
  name8.resize(8, ' ');
  writer.StartModule();
  writer.SetModuleName(name8);
  // The length 1 matches the single byte written at address 0 below; the two have to change
  // together.
  writer.ModuleHeader(sink, 1);
  std::string entry6 = entry;
  // Symbols take six characters. N0 gets four blanks, and N15999, the longest name the chain tests
  // make, just fits; a longer name would be cut and could become equal to another.
  entry6.resize(6, ' ');
  writer.NamedField(sink, objfmt::Tag::kEntryProgram, 0, entry6);
  for (const std::string& ref : refs) {
    std::string ref6 = ref;
    ref6.resize(6, ' ');
    writer.NamedField(sink, objfmt::Tag::kReference, 0, ref6);
  }
  writer.NumberField(sink, objfmt::Tag::kLoadProgram, 0);
  writer.ByteField(sink, 0);
  // Date and time are constants, so equal arguments give equal text.
  writer.WriteTrailer(sink, "12-21-26", "10:52:00");
  return sink.Text();
}

/// The module names of a map's "Modules:" section, in load order.
std::vector<std::string> LoadedModules(const std::string& map) {
  std::vector<std::string> names;
  std::size_t at = map.find("Modules:\n");
  // A map without the section gives an empty list, which the comparisons in the tests then report.
  if (at == std::string::npos) return names;
  // Skips the heading: eight characters and the newline.
  at += 9;
  // The section ends at the first line that is not indented by two blanks.
  while (at < map.size() && map.compare(at, 2, "  ") == 0) {
    const std::size_t end = map.find('\n', at);
    // The name runs from after the indent to the next blank. With `at` 0 and a line starting "
    // MAIN ", the blank is found at 6 and the length is 6 - 0 - 2 = 4. This relies on a blank
    // after each name.
    names.push_back(map.substr(at + 2, map.find(' ', at + 2) - at - 2));
    at = end + 1;
  }
  return names;
}

// ---- Devices, FIFOs and links --------------------------------------------------------

/// A FIFO with its reading end open, so that a writer never waits; what was written
/// is read once the writer is done.
class OpenFifo {
 public:
  OpenFifo(const ScratchDir& dir, const std::string& name) : path_(dir.path() / name) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0644), 0);
    // With O_NONBLOCK the open returns at once although no writer exists yet. From then on a
    // reader is present, so the child's open for writing succeeds.
    fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd_, 0);
  }
  ~OpenFifo() { close(fd_); }
  // Call this after the child has ended. The loop stops at 0 (no writer left) or at -1 (nothing to
  // read while a writer is still open). Nobody reads while the child runs, so its output has to
  // fit into the pipe's buffer.
  std::string drain() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  bool stillAFifo() const {
    struct stat st;
    // lstat looks at the name itself, so a link or a regular file put in place of the FIFO gives
    // false.
    return lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// The blocks share one folder and one source, so each uses output names of its own. Programs that
// write a temporary file and rename it over the target would replace the FIFO or the link; the
// checks after each run would show that.
TEST(DeviceOutputs, FifosAreWrittenInPlaceAndLinksKept) {
  ScratchDir dir;
  dir.put("t.asm", kSource);
  {
    SCOPED_TRACE("the make rule into a FIFO");
    OpenFifo fifo(dir, "rule.fifo");
    ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "-MD", "-MF", "rule.fifo", "t.asm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fifo.drain(), "t.mpo: t.asm\n");
    EXPECT_TRUE(fifo.stillAFifo());
  }
  {
    SCOPED_TRACE("a link to a FIFO");
    OpenFifo fifo(dir, "real.fifo");
    // The target of a relative link is resolved from the folder of the link, here the scratch
    // folder.
    fs::create_symlink("real.fifo", dir.path() / "via.d");
    ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "-MD", "-MF", "via.d", "t.asm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fifo.drain(), "t.mpo: t.asm\n");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "via.d"));
    EXPECT_TRUE(fifo.stillAFifo());
  }
  {
    SCOPED_TRACE("a link to a file, and a link to a name not there yet");
    dir.put("target.d", "old\n");
    fs::create_symlink("target.d", dir.path() / "link.d");
    // The link dangles: made.mpo does not exist, and the path leads through sub, which is created
    // on the next line. The output has to appear at made.mpo, with the link left as it is.
    fs::create_symlink("sub/../made.mpo", dir.path() / "link.mpo");
    fs::create_directory(dir.path() / "sub");
    ProcessResult r = Asm(dir, {"-q", "-o", "link.mpo", "-MD", "-MF", "link.d", "t.asm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.d"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.mpo"));
    // The rule names the object as typed, link.mpo, and not the file the link leads to.
    EXPECT_EQ(dir.read("target.d"), "link.mpo: t.asm\n");
    // A line that starts with a colon is taken as the sign that the object was written to its end.
    EXPECT_NE(dir.read("made.mpo").find("\n:"), std::string::npos) << "a complete object";
  }
  {
    SCOPED_TRACE("a link to the standard output, as /dev/stdout is");
    // /proc/self is resolved by the process that opens it, so the link leads to the child's own
    // standard output, which RunProcess captures in r.out.
    fs::create_symlink("/proc/self/fd/1", dir.path() / "stdout.d");
    ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "-MD", "-MF", "stdout.d", "t.asm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "t.mpo: t.asm\n");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "stdout.d"));
  }
  {
    SCOPED_TRACE("a FIFO nobody reads");
    // A plain open for writing would wait here until a reader comes. A non-blocking one fails with
    // ENXIO, whose text is the one expected below.
    ASSERT_EQ(mkfifo((dir.path() / "deaf.fifo").c_str(), 0644), 0);
    ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "-MD", "-MF", "deaf.fifo", "t.asm"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zarnasm: error: Unable to write deaf.fifo: No such device or address\n");
  }
  {
    SCOPED_TRACE("the linker's map into a FIFO, its image through a link");
    dir.put("demo.mpo", ReadTestData("link/two_modules/demo.mpo"));
    dir.put("ext.mpo", ReadTestData("link/two_modules/ext.mpo"));
    dir.put("image.hex", "old\n");
    fs::create_symlink("image.hex", dir.path() / "out.hex");
    OpenFifo fifo(dir, "map.fifo");
    ProcessResult r = Link(dir, {"-o", "out.hex", "-m", "map.fifo", "demo.mpo", "ext.mpo"});
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match only at the start, so the result 0 means "begins with". The
    // same test is used on the image below.
    EXPECT_EQ(fifo.drain().rfind("Modules:\n", 0), 0u);
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "out.hex"));
    EXPECT_EQ(dir.read("image.hex").rfind(":", 0), 0u) << "the image went through the link";
  }
}

TEST(DeviceOutputs, ScratchFilesGoThroughLinks) {
  ScratchDir dir;
  dir.put("T.ASM", kSource);
  dir.put("kept.dat", "old\n");
  // The scratch file's name is already taken by a link before the run starts. Afterwards the link
  // must still be there, and the changed content of kept.dat shows that the data went through it.
  fs::create_symlink("kept.dat", dir.path() / "$TEMP.DAT");
  ProcessResult r = Asm(dir, {"T;"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "$TEMP.DAT"));
  EXPECT_NE(dir.read("kept.dat"), "old\n");
}

// ---- One file under two names ----------------------------------------------------------

TEST(SameFile, TwoSpellingsOfOneNewFileAreRefused) {
  ScratchDir dir;
  dir.put("t.asm", kSource);
  dir.put("demo.mpo", ReadTestData("link/two_modules/demo.mpo"));
  dir.put("ext.mpo", ReadTestData("link/two_modules/ext.mpo"));
  fs::create_directory(dir.path() / "sub");
  const std::string absolute = dir.path().string();
  struct Case {
    bool linker;
    std::vector<std::string> args;
  };
  // Apart from the case that names t.asm, neither output exists yet, so the clash has to be found
  // from the paths and not by comparing files. In the fifth case only one rule name is implied:
  // -MD with the object sub/o.mpo writes sub/o.d, which -l spells sub/./o.d.
  const Case cases[] = {
      {false, {"-o", "./o.mpo", "-l", "o.mpo", "t.asm"}},
      {false, {"-o", "o.mpo", "-l", absolute + "/o.mpo", "t.asm"}},
      {false, {"-o", "sub/../o.mpo", "-l", "o.mpo", "t.asm"}},
      {false, {"-o", "o.mpo", "-MD", "-MF", "./o.mpo", "t.asm"}},
      {false, {"-o", "sub/o.mpo", "-MD", "-l", "sub/./o.d", "t.asm"}},
      {false, {"-o", "o.mpo", "-MD", "-MF", "sub/../t.asm", "t.asm"}},
      {true, {"-o", "./a.hex", "-m", "a.hex", "demo.mpo", "ext.mpo"}},
      {true, {"-o", "a.hex", "-s", "sub/../a.hex", "demo.mpo", "ext.mpo"}},
      {true, {"-m", absolute + "/sub/x.map", "-s", "sub/x.map", "demo.mpo", "ext.mpo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    // Taken anew for each case, so a file left by one case is not blamed on the next.
    const auto before = Snapshot(dir);
    ProcessResult r = c.linker ? Link(dir, c.args) : Asm(dir, c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    // The two programs word the refusal differently, so the expected piece depends on which one
    // ran.
    EXPECT_NE(r.err.find(c.linker ? "name the same file" : "the same file as"), std::string::npos)
        << r.err;
    EXPECT_EQ(Snapshot(dir), before) << "nothing written";
  }
}

TEST(SameFile, TheLinkerNeverWritesOverItsInputs) {
  ScratchDir dir;
  dir.put("demo.mpo", ReadTestData("link/two_modules/demo.mpo"));
  dir.put("ext.mpo", ReadTestData("link/two_modules/ext.mpo"));
  const std::string absolute = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each of -o, -m and -s is tried against an input, and -o also against a library, which the
  // message calls "the library". Both names are expected exactly as they were typed.
  const Case cases[] = {
      {{"-o", "demo.mpo", "demo.mpo", "ext.mpo"},
       "zarnlink: fatal error: -o demo.mpo would overwrite the input demo.mpo\n"},
      {{"-m", "./ext.mpo", "demo.mpo", "ext.mpo"},
       "zarnlink: fatal error: -m ./ext.mpo would overwrite the input ext.mpo\n"},
      {{"-s", absolute + "/demo.mpo", "demo.mpo", "-l", "ext.mpo"},
       "zarnlink: fatal error: -s " + absolute + "/demo.mpo would overwrite the input demo.mpo\n"},
      {{"-o", "ext.mpo", "-f", "mpo", "demo.mpo", "-l", "ext.mpo"},
       "zarnlink: fatal error: -o ext.mpo would overwrite the library ext.mpo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto before = Snapshot(dir);
    ProcessResult r = Link(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(Snapshot(dir), before);
  }
}

TEST(SameFile, OutputsNeverReplaceMacroLibraryFiles) {
  ScratchDir dir;
  // The folder is named inside the source, so the clash cannot be seen from the command line; it
  // shows only once the source's MLIB statement is known.
  dir.put("t.asm", "       MLIB 'LIB/M'\n       SHOW\n       END\n");
  dir.put("LIB/MMLIST", "SHOW\n");
  dir.put("LIB/MSHOW", "SHOW   $MACRO\n       NOP\n       $END\n");
  // One output hits the list of macro names, the other a macro's own file under a second spelling.
  for (const char* output : {"LIB/MMLIST", "LIB/./MSHOW"}) {
    SCOPED_TRACE(output);
    const auto before = Snapshot(dir);
    ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "-l", output, "t.asm"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the same file as the library file"), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(dir), before);
  }
  // Without the clash the library serves the call.
  ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "t.asm"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- Make rules GNU make reads ---------------------------------------------------------

TEST(MakeRules, GnuMakeReadsEveryRuleItCanHold) {
  if (!CommandAvailable("make")) GTEST_SKIP() << "GNU make is not installed";
  // The object, the source and an -I folder holding a COPY file each get the name.
  struct Case {
    const char* name;  // put into every name
    bool held;         // false: refused before anything is written
  };
  // Held names contain characters that mean something to make or the shell, and have to come back
  // unchanged through the rule. The others must be refused before the object is written.
  const Case cases[] = {
      {"a b", true}, {"a\tb", true},  {"a#b", true},  {"a%b", true},  {"a$b", true},
      {"a:b", true}, {"a*b", true},   {"a[1]", true}, {"a|b", true},  {"a\\ b", true},
      {"~a", true},  {"a\nb", false}, {"a;b", false}, {"a=b", false},
  };
  for (const Case& c : cases) {
    const std::string piece = c.name;
    SCOPED_TRACE("name with '" + piece + "'");
    ScratchDir dir;
    const std::string object = "o" + piece + ".mpo";
    const std::string source = "s" + piece + ".asm";
    const std::string folder = "i" + piece;
    // A TAB cannot be part of a target: the object keeps its plain name then.
    const std::string target = piece.find('\t') == std::string::npos ? object : "o.mpo";
    // The COPY file is found only through -I, so the folder's name, with the odd piece in it, has
    // to appear in the rule as a prerequisite.
    dir.put(source, "       COPY c.asm\n       END\n");
    dir.put(folder + "/c.asm", "       NOP\n");
    const auto before = Snapshot(dir);
    ProcessResult r = Asm(dir, {"-q", "-o", target, "-MD", "-MF", "rule.d", "-I", folder, source});
    if (!c.held) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("make cannot read the file name"), std::string::npos) << r.err;
      EXPECT_EQ(Snapshot(dir), before) << "nothing written";
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    // rule.d lists only prerequisites. This match-anything rule supplies the recipe, which prints
    // the target's name as make understood it. It also fires for a prerequisite that does not
    // exist, so a name split in two by wrong quoting prints an extra line.
    dir.put("any.mk", "%:: ; @echo 'remade $@'\n");
    // Each prerequisite newer than the object makes make remake it; none, nothing.
    auto make = [&]() {
      ProcessSetup setup(dir.path());
      // -r leaves any.mk as the only source of recipes; -s keeps make from echoing commands or
      // saying that the target is up to date, so the output is just what the recipe prints.
      return RunProcess("make", {"-r", "-s", "-f", "rule.d", "-f", "any.mk", target}, setup);
    };
    const fs::path prerequisites[] = {dir.path() / source, dir.path() / folder / "c.asm"};
    for (const fs::path& newer : prerequisites) {
      SCOPED_TRACE(newer.string());
      const auto now = fs::file_time_type::clock::now();
      // The target is two hours old, the chosen prerequisite one hour and the other three. Only
      // the chosen one can cause the remake, so a prerequisite missing from the rule gives empty
      // output.
      fs::last_write_time(dir.path() / target, now - std::chrono::hours(2));
      for (const fs::path& p : prerequisites) {
        fs::last_write_time(p, now - std::chrono::hours(p == newer ? 1 : 3));
      }
      ProcessResult m = make();
      EXPECT_EQ(m.status, 0) << m.err << dir.read("rule.d");
      EXPECT_EQ(m.out, "remade " + target + "\n") << dir.read("rule.d");
    }
    // Now the target is newer than both prerequisites, and make must have nothing to do.
    fs::last_write_time(dir.path() / target, fs::file_time_type::clock::now());
    ProcessResult m = make();
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(m.out, "") << dir.read("rule.d");
  }
}

// ---- Long names ------------------------------------------------------------------------

TEST(LongNames, NamesUpToTheLimitAreWrittenAndLongerOnesGiveTheReason) {
  ScratchDir dir;
  dir.put("t.asm", kSource);
  // 255 bytes is the usual limit for one file name on Linux. At that length there is no room to
  // append anything, so a temporary name formed by adding a suffix would be refused.
  for (std::size_t length : {246u, 250u, 255u}) {
    SCOPED_TRACE(length);
    // Four characters are kept for the ending: a length of 255 gives 251 letters and ".mpo".
    const std::string object = std::string(length - 4, 'o') + ".mpo";
    const std::string listing = std::string(length - 4, 'l') + ".lst";
    ProcessResult r = Asm(dir, {"-q", "-o", object, "-l", listing, "t.asm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read(object).find("\n:"), std::string::npos);
    EXPECT_FALSE(dir.read(listing).empty());
    ProcessResult link = Link(dir, {"-f", "mpo", "-o", std::string(length - 4, 'x') + ".mpo", "-m",
                                    std::string(length - 4, 'm') + ".map", object});
    EXPECT_EQ(link.status, 0) << link.err;
  }
  // One byte beyond the limit; the message has to carry the system's reason.
  const std::string tooLong = std::string(256, 'o');
  ProcessResult r = Asm(dir, {"-q", "-o", tooLong, "t.asm"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zarnasm: error: Unable to create " + tooLong + ": File name too long\n");
  // The input is the object that the first round of the loop wrote, so only the output name can
  // fail.
  ProcessResult link = Link(dir, {"-o", tooLong, std::string(246 - 4, 'o') + ".mpo"});
  EXPECT_EQ(link.status, 2);
  EXPECT_NE(link.err.find(": File name too long\n"), std::string::npos) << link.err;
  // Covers the failed runs as well as the successful ones: none may leave a temporary file.
  for (const std::string& name : dir.files()) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

// ---- COPY files and folders --------------------------------------------------------------

TEST(CopyFiles, AFileCopyingItselfIsReportedAtOnceUnderAnySpelling) {
  ScratchDir dir;
  std::string self = "       NOP\n";
  // Each line spells the path differently from the COPY in t.asm, so comparing names as text would
  // miss the first recursion. Eight copies per level also make undetected recursion grow eightfold
  // with each level.
  for (int i = 0; i < 8; ++i) self += "       COPY ./sub/../self.asm\n";
  dir.put("self.asm", self);
  fs::create_directory(dir.path() / "sub");
  dir.put("t.asm", "       COPY self.asm\n       END\n");
  const auto begin = std::chrono::steady_clock::now();
  ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "t.asm"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(r.status, 1);
  std::size_t count = 0;
  for (std::size_t at = r.err.find("RECURSIVE COPY"); at != std::string::npos;
       at = r.err.find("RECURSIVE COPY", at + 1)) {
    ++count;
  }
  // One report for each COPY line in self.asm, none of which is entered. A check that noticed the
  // recursion one level later would report 8 * 8 = 64.
  EXPECT_EQ(count, 8u) << r.err;
  EXPECT_LT(seconds, 10.0);
}

TEST(CopyFiles, ABigFolderIsReadOncePerRun) {
  // Every COPY file is found through -I after the current folder was searched for a
  // name matching it ignoring case; reading 16,000 entries per lookup took 16 seconds.
  ScratchDir dir;
  for (int i = 0; i < 16000; ++i) {
    // Opening and at once destroying the stream leaves an empty file.
    std::ofstream(dir.path() / Numbered("f", i));
  }
  std::string source;
  for (int i = 0; i < 1000; ++i) {
    // None of the names in the current folder matches, so each lookup has to rule out that folder
    // before it tries inc. Reading the folder each time would mean 1,000 * 16,000 = 16 million
    // entries.
    const std::string name = Numbered("C", i) + ".ASM";
    dir.put("inc/" + name, "       NOP\n");
    source += "       COPY " + name + "\n";
  }
  dir.put("t.asm", source + "       END\n");
  const auto begin = std::chrono::steady_clock::now();
  ProcessResult r = Asm(dir, {"-q", "-o", "t.mpo", "-I", "inc", "t.asm"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(r.status, 0) << r.err;
  // The limit lies well below the 16 seconds of repeated reading and still leaves room for a slow
  // machine.
  EXPECT_LT(seconds, 5.0);
}

// ---- Names as typed ------------------------------------------------------------------------

TEST(TypedNames, ABackslashInAnOptionModeNameIsAnOrdinaryCharacter) {
  ScratchDir dir;
  // In C++ the doubled backslash is one character: the file is called s\rc.asm and lies directly
  // in the scratch folder, not in a folder s.
  dir.put("s\\rc.asm", kSource);
  ProcessResult r = Asm(dir, {"-q", "-o", "o\\ut.mpo", "s\\rc.asm"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.read("o\\ut.mpo").find("\n:"), std::string::npos);
  ProcessResult link = Link(dir, {"-o", "a\\b.hex", "o\\ut.mpo"});
  EXPECT_EQ(link.status, 0) << link.err;
  EXPECT_FALSE(dir.read("a\\b.hex").empty());
}

TEST(TypedNames, AnInputThatIsNoRegularFileSaysSo) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "folder.mpo");
  // Nobody writes to this FIFO, so a linker that simply opened it for reading would wait until the
  // time limit instead of giving the message.
  ASSERT_EQ(mkfifo((dir.path() / "pipe.mpo").c_str(), 0644), 0);
  for (const char* input : {"folder.mpo", "pipe.mpo"}) {
    ProcessResult r = Link(dir, {"-o", "x.hex", input});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zarnlink: fatal error: cannot open " + std::string(input) +
                         ": not a regular file\n");
  }
}

TEST(TypedNames, AnEmptyOptionArgumentIsAUsageError) {
  for (const char* option : {"-e", "-m", "-s", "-o", "-l", "-f", "-T"}) {
    SCOPED_TRACE(option);
    MemoryHost host = MakeHost();
    host.files["a.mpo"] = ObjectModule("A", "START", {});
    EXPECT_EQ(RunLinker({option, "", "a.mpo"}, host), 2);
    EXPECT_EQ(host.errors,
              "zarnlink: error: option '" + std::string(option) + "' needs a non-empty argument\n");
    // Only the input is left in the host, so the error came before any output was created.
    EXPECT_EQ(host.files.size(), 1u);
  }
}

// ---- The library search ------------------------------------------------------------------

/// The load order of the search as it scans: every library in turn, module by
/// module, again from the first while a scan loads something.
std::vector<std::string> ScanOrder(
    const std::vector<std::string>& mainRefs,
    const std::vector<std::vector<std::string>>& libraries,
    const std::map<std::string, std::pair<std::string, std::vector<std::string>>>& modules) {
  // `defined` and `wanted` only grow: a name stays in `wanted` after it is defined, which is why
  // both sets are tested below.
  std::set<std::string> defined;
  std::set<std::string> wanted(mainRefs.begin(), mainRefs.end());
  std::vector<std::string> order = {"MAIN"};
  defined.insert("START");
  std::set<std::string> taken;
  // Ends after a full pass that loads nothing; each module is taken at most once, so that pass
  // must come.
  for (bool again = true; again;) {
    again = false;
    for (const auto& library : libraries) {
      for (const std::string& name : library) {
        const auto& [entry, refs] = modules.at(name);
        // A module is passed over if it is loaded already, if an earlier module defines its entry,
        // or if nobody has asked for that entry yet.
        if (taken.count(name) || defined.count(entry) || !wanted.count(entry)) continue;
        taken.insert(name);
        defined.insert(entry);
        // The new references count at once for modules later in the same pass; earlier ones wait
        // for the next. If A defines PA, B defines PB and needs PA, and MAIN needs PB, a library
        // holding A, B gives MAIN, B, A.
        wanted.insert(refs.begin(), refs.end());
        order.push_back(name);
        again = true;
      }
    }
  }
  return order;
}

TEST(LibrarySearch, TheIndexLoadsTheModulesInTheOrderOfTheScans) {
  // The fixed seed makes a failing round come back on the next run; SCOPED_TRACE gives its number.
  std::mt19937 random(20270101);
  const std::vector<std::string> pool = {"PA", "PB", "PC", "PD", "PE", "PF", "PG", "PH", "PI"};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> modules;
    std::vector<std::vector<std::string>> libraries(1 + random() % 3);
    int count = 0;
    auto addModule = [&](const std::string& entry) {
      const std::string name = Numbered("M", count++);
      std::vector<std::string> refs;
      // None to two references, possibly the same name twice or the module's own entry.
      for (unsigned k = random() % 3; k > 0; --k) refs.push_back(pool[random() % pool.size()]);
      modules[name] = {entry, refs};
      libraries[random() % libraries.size()].push_back(name);
    };
    // Without a definer for each name some links would end with unresolved references, and the
    // status check below would fail.
    for (const std::string& entry : pool) addModule(entry);  // every name has a definer
    // Up to eleven further modules define names that already have a definer. Which one is loaded
    // then depends on the search order, the very thing under test.
    for (unsigned extra = random() % 12; extra > 0; --extra)
      addModule(pool[random() % pool.size()]);
    for (auto& library : libraries) std::shuffle(library.begin(), library.end(), random);
    std::vector<std::string> mainRefs;
    for (unsigned k = 1 + random() % 3; k > 0; --k)
      mainRefs.push_back(pool[random() % pool.size()]);

    MemoryHost host = MakeHost();
    host.files["main.mpo"] = ObjectModule("MAIN", "START", mainRefs);
    std::vector<std::string> args = {"-o", "out.hex", "-m", "out.map", "main.mpo"};
    // The files go on the command line in the order ScanOrder walks them. A library that received
    // no module becomes an empty file.
    for (std::size_t l = 0; l < libraries.size(); ++l) {
      std::string text;
      for (const std::string& name : libraries[l]) {
        text += ObjectModule(name, modules[name].first, modules[name].second);
      }
      const std::string file = Numbered("lib", static_cast<int>(l)) + ".mpo";
      host.files[file] = text;
      args.push_back("-l");
      args.push_back(file);
    }
    ASSERT_EQ(RunLinker(args, host), 0) << host.errors;
    EXPECT_EQ(LoadedModules(host.files["out.map"]), ScanOrder(mainRefs, libraries, modules));
  }
}

/// Seconds to link a chain of `modules` library modules stored back to front: module
/// k defines Nk and needs N(k+1), so each scan of a plain search loads one module.
double SecondsToLinkChain(int modules) {
  std::string library;
  // Module 0, which is needed first, is stored last. With 4,000 modules a plain search needs about
  // 4,000 passes over 4,000 modules, or 16 million looks.
  for (int k = modules - 1; k >= 0; --k) {
    std::vector<std::string> refs;
    if (k + 1 < modules) refs.push_back(Numbered("N", k + 1));
    library += ObjectModule(Numbered("L", k), Numbered("N", k), refs);
  }
  MemoryHost host = MakeHost();
  host.files["lib.mpo"] = library;
  host.files["main.mpo"] = ObjectModule("MAIN", "START", {"N0"});
  // The clock starts after the modules are built, so their cost is left out.
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(RunLinker({"-o", "out.hex", "-m", "out.map", "main.mpo", "-l", "lib.mpo"}, host), 0)
      << host.errors.substr(0, 400);
  // One more than the library holds, for MAIN: the whole chain was loaded.
  EXPECT_EQ(LoadedModules(host.files["out.map"]).size(), static_cast<std::size_t>(modules) + 1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

TEST(LibrarySearch, AChainStoredBackToFrontTakesLinearTime) {
  // A busy machine can stretch one run: the best of up to three runs of each is
  // compared, so only a cost that grows faster than the chain fails (the plain
  // search took 16 times as long for 4 times the modules).
  double quarter = SecondsToLinkChain(4000);
  double full = SecondsToLinkChain(16000);
  // Linear cost gives a factor of about 4 and quadratic cost 16, so 8 separates them; the 0.05 s
  // absorbs noise in very short runs. With a quarter of 0.1 s, the full chain may take up to 0.85
  // s.
  for (int retry = 0; retry < 2 && full >= 8 * quarter + 0.05; ++retry) {
    quarter = std::min(quarter, SecondsToLinkChain(4000));
    full = std::min(full, SecondsToLinkChain(16000));
  }
  EXPECT_LT(full, 8 * quarter + 0.05) << quarter << " s for a quarter, " << full << " s";
}

// ---- Stop signals --------------------------------------------------------------------------

TEST(StopSignals, AreHeldWhileEveryOutputIsPutInPlace) {
  {
    SCOPED_TRACE("zarnasm");
    MemoryHost host = MakeHost();
    host.files["t.asm"] = kSource;
    ASSERT_EQ(RunAssembler({"-q", "-o", "t.mpo", "-l", "t.lst", "-MD", "t.asm"}, host), 0)
        << host.errors;
    std::set<std::string> names;
    // The host notes for each output whether the stop signals were held at the moment it was put
    // in place.
    for (const MemoryHost::Placed& p : host.placed) {
      names.insert(p.name);
      EXPECT_TRUE(p.signalsHeld) << p.name;
    }
    for (const char* name : {"t.d", "t.lst", "t.mpo"}) EXPECT_EQ(names.count(name), 1u) << name;
    // Back at zero: each hold was released again, so the program can be stopped once it is done.
    EXPECT_EQ(host.stopSignalsHeld, 0);
  }
  {
    SCOPED_TRACE("zarnlink");
    MemoryHost host = MakeHost();
    host.files["a.mpo"] = ObjectModule("A", "START", {});
    ASSERT_EQ(RunLinker({"-o", "a.hex", "-m", "a.map", "-s", "a.sym", "a.mpo"}, host), 0)
        << host.errors;
    ASSERT_EQ(host.placed.size(), 3u);
    for (const MemoryHost::Placed& p : host.placed) EXPECT_TRUE(p.signalsHeld) << p.name;
    EXPECT_EQ(host.stopSignalsHeld, 0);
  }
}

TEST(StopSignals, AnInterruptedLinkLeavesItsOutputsAllOldOrAllNew) {
  ScratchDir dir;
  // Enough modules that writing the outputs takes a while.
  std::string library;
  for (int k = 0; k < 3000; ++k) {
    std::vector<std::string> refs;
    if (k + 1 < 3000) refs.push_back(Numbered("N", k + 1));
    library += ObjectModule(Numbered("L", k), Numbered("N", k), refs);
  }
  dir.put("lib.mpo", library);
  dir.put("main.mpo", ObjectModule("MAIN", "START", {"N0"}));
  const std::vector<std::string> args = {
      ZARN_LINK_BINARY, "-o",       "out.hex", "-m",     "out.map", "-s",
      "out.sym",        "main.mpo", "-l",      "lib.mpo"};
  // Link supplies the program itself, so the first word is dropped. This undisturbed run yields
  // the contents that count as new below.
  ASSERT_EQ(Link(dir, std::vector<std::string>(args.begin() + 1, args.end())).status, 0);
  const std::string names[] = {"out.hex", "out.map", "out.sym"};
  std::map<std::string, std::string> fresh;
  for (const std::string& name : names) fresh[name] = dir.read(name);
  int mixed = 0;
  int interrupted = 0;
  for (int round = 0; round < 60; ++round) {
    for (const std::string& name : names) dir.put(name, "old\n");
    const std::string cwd = fs::current_path().string();
    // The child inherits the working folder, so the test changes its own for the spawn. It goes
    // back before the ASSERT on the result, because a failing ASSERT leaves the function at once.
    // The program's path has to be absolute for this to work.
    fs::current_path(dir.path());
    std::vector<char*> argv;
    // argv needs writable character pointers. They point into `words`, which must neither change
    // nor go away before the spawn.
    std::vector<std::string> words = args;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    fs::current_path(cwd);
    ASSERT_EQ(spawned, 0);
    // The delay grows by half a millisecond each round, from 0 to 29.5 ms, so the signal meets the
    // link at different stages.
    std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
    // The child may have finished already. Until waitpid collects it, its number cannot pass to
    // another process, so the signal cannot reach a stranger.
    kill(pid, SIGINT);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    // Counts only links that the signal ended; one that finished first has a normal exit status.
    // The number appears in the message below and is not itself checked.
    interrupted += WIFSIGNALED(wstatus) ? 1 : 0;
    int fresher = 0;
    for (const std::string& name : names) {
      const std::string now = dir.read(name);
      EXPECT_TRUE(now == "old\n" || now == fresh[name]) << name << " is half written";
      fresher += now == fresh[name] ? 1 : 0;
    }
    // 0 new files means stopped before the outputs were put in place, 3 means after; 1 or 2 would
    // be a mix of old and new.
    mixed += fresher != 0 && fresher != 3 ? 1 : 0;
  }
  EXPECT_EQ(mixed, 0) << "of " << interrupted << " interrupted links";
  for (const std::string& name : dir.files()) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace zarn::test
