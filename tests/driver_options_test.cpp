// Option mode on the built program: each option and their combinations, the default
// names, host paths with directories and "..", every usage error, and that the
// program never waits on standard input.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "host/memory_host.h"
#include "support/harness.h"
#include "support/process.h"

namespace zarn::test {
namespace {

// Checks option mode from two sides. The tables at the start run the built binary through one
// shared loop, which gives each row a fresh scratch directory and compares exit status, files
// left, standard output and standard error in full. The later tests stay inside the process: they
// call ParseOptions for -D values, or RunAssembler on a memory host whose files, console text and
// read count can be inspected directly. The last test goes back to the binary, because a real
// standard input is what it is about. The constants below are joined into the expected texts, so
// their spaces and line ends count.
const std::string kBannerLines = std::string(kBanner) + "\n\n";
// The GNU form: the program and the project's version, then the banner.
const std::string kVersionLines = "zarnasm " ZARN_VERSION "\n" + std::string(kBanner) + "\n";
// Expected after the banner when a run without -q finds nothing wrong. Rows with -q expect neither
// of the two, so their standard output is the empty string.
const std::string kCleanSummary = "   0 Errors      0 Warnings\n";
// The same text is stored under every source name, and the module name 'PROG' comes from the IDT
// line. The object can therefore be compared between runs whose file names differ.
const std::string kProgram = "       IDT  'PROG'\n       NOP\n       END\n";
// Ends a usage error. The leading space belongs to it, since it is joined directly to the message
// text.
const std::string kHint = " (see zarnasm --help)\n";

/// The files a run left, without the inputs and the scratch files.
std::set<std::string> Outputs(const ScratchDir& dir, const std::set<std::string>& inputs) {
  // A file is dropped when it is one of the inputs or when '$' occurs in its name, so $TEMP.DAT
  // and $NLIB.DAT are not reported. The inputs are matched by name alone: their contents are not
  // compared here. out/.keep is not filtered, which is why the caller adds it to what it expects.
  std::set<std::string> out;
  for (const std::string& f : dir.files()) {
    if (inputs.count(f) == 0 && f.find('$') == std::string::npos) out.insert(f);
  }
  return out;
}

// One row of a table: a command line and what must be seen after it. The fields are filled by
// position, so a new field has to go at the end or each row must change. The texts in out and err
// are compared whole, not searched.
struct OptionCase {
  std::string name;
  std::vector<std::string> args;  // "@" at the start stands for the directory's path
  int status;
  std::set<std::string> outputs;  // files created, scratch files aside
  std::string out;                // standard output
  std::string err;                // standard error
};

void RunOptionCases(const std::vector<OptionCase>& cases) {
  // Each of these is written before each run, whichever one the row uses. An output must not share
  // one of these names, because Outputs would then leave it out of the comparison.
  const std::set<std::string> inputs = {"prog.asm", "src/prog.asm", "prog", "-dash.asm",
                                        "src/two.dots.asm"};
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const std::string& f : inputs) dir.put(f, kProgram);
    // Makes the directory out exist before the run, for rows such as "-o out/p.obj". Nothing
    // creates nodir, and the row that names it depends on that to see the failed creation.
    dir.put("out/.keep", "");
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
      // The scratch path is known only at run time, so a row writes "@/src/prog.asm" and gets the
      // directory's path followed by "/src/prog.asm". Only an '@' at position 0 is replaced.
      args.push_back(a.rfind("@", 0) == 0 ? dir.path().string() + a.substr(1) : a);
    }
    ProcessResult r = RunProcess(ZARN_BINARY, args, ProcessSetup(dir.path()));
    // The checks in this loop are EXPECTs, so a row that fails still shows its other differences
    // and the rows after it still run.
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status);
    // A copy is extended because the row itself is const. out/.keep was there before the run and
    // must still be there after it.
    std::set<std::string> expected = c.outputs;
    expected.insert("out/.keep");
    EXPECT_EQ(Outputs(dir, inputs), expected);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(OptionMode, NamesAndDefaults) {
  // The default object name is the source name without its directory and last extension, plus
  // ".mpo", in the working directory: src/two.dots.asm gives two.dots.mpo. A name given with -o or
  // -l is used as written, so "-oout/../q.mpo" appears as q.mpo. The error rows expect an empty
  // file set, which also shows that a requested listing is not left behind when the source is
  // missing.
  RunOptionCases({
      {"object named after the source, no listing, banner and summary",
       {"-o", "p.mpo", "prog.asm"},
       0,
       {"p.mpo"},
       kBannerLines + kCleanSummary,
       ""},
      {"quiet", {"-q", "prog.asm"}, 0, {"prog.mpo"}, "", ""},
      {"default object drops the directory", {"-q", "src/prog.asm"}, 0, {"prog.mpo"}, "", ""},
      {"only the last extension goes", {"-q", "src/two.dots.asm"}, 0, {"two.dots.mpo"}, "", ""},
      {"a source without extension", {"-q", "prog"}, 0, {"prog.mpo"}, "", ""},
      {"a path going up and down", {"-q", "src/../prog.asm"}, 0, {"prog.mpo"}, "", ""},
      {"an absolute source", {"-q", "@/src/prog.asm"}, 0, {"prog.mpo"}, "", ""},
      {"listing and object in a directory, lower case kept",
       {"-q", "-l", "out/p.lst", "-o", "out/p.obj", "src/prog.asm"},
       0,
       {"out/p.lst", "out/p.obj"},
       "",
       ""},
      {"operands joined to their option",
       {"-q", "-lp.lst", "-oout/../q.mpo", "prog.asm"},
       0,
       {"p.lst", "q.mpo"},
       "",
       ""},
      {"an absolute object", {"-q", "-o", "@/out/abs.mpo", "prog.asm"}, 0, {"out/abs.mpo"}, "", ""},
      {"the last -o counts",
       {"-q", "-o", "a.mpo", "-o", "b.mpo", "prog.asm"},
       0,
       {"b.mpo"},
       "",
       ""},
      {"options after the source", {"prog.asm", "-q", "-o", "c.mpo"}, 0, {"c.mpo"}, "", ""},
      {"a source beginning with '-' after --", {"-q", "--", "-dash.asm"}, 0, {"-dash.mpo"}, "", ""},
      {"console form keeps the summary on stdout",
       {"--diagnostics=console", "prog.asm"},
       0,
       {"prog.mpo"},
       kBannerLines + kCleanSummary,
       ""},
      {"a missing source creates nothing",
       {"-q", "-l", "x.lst", "missing.asm"},
       2,
       {},
       "",
       "zarnasm: error: Unable to open missing.asm: No such file or directory\n"},
      {"a missing source in the console form",
       {"--diagnostics=console", "missing.asm"},
       2,
       {},
       kBannerLines + "Unable to open missing.asm\n",
       ""},
      {"an object in a missing directory",
       {"-q", "-o", "nodir/p.mpo", "prog.asm"},
       2,
       {},
       "",
       "zarnasm: error: Unable to create nodir/p.mpo: No such file or directory\n"},
      {"help wins", {"-q", "-h", "prog.asm"}, 0, {}, kUsage, ""},
      {"help after a source", {"prog.asm", "--help"}, 0, {}, kUsage, ""},
      {"version", {"-V"}, 0, {}, kVersionLines, ""},
      {"long version after other options", {"-q", "--version"}, 0, {}, kVersionLines, ""},
  });
}

TEST(OptionMode, UsageErrorsAreOneLineOnStandardError) {
  // Builds the whole expected line: for "-x" it is "zarnasm: unknown option '-x' (see zarnasm
  // --help)" and a line end. Since standard error is compared exactly, a second message would fail
  // the row.
  auto usage = [](const std::string& text) { return "zarnasm: " + text + kHint; };
  // Each row expects status 2 and no new file, even where prog.asm is named and could be
  // assembled. A bad command line must therefore be refused before any output is created. Standard
  // output stays empty too: not even the banner comes before the error.
  RunOptionCases({
      {"unknown option", {"-x", "prog.asm"}, 2, {}, "", usage("unknown option '-x'")},
      {"unknown long option",
       {"--output=p", "prog.asm"},
       2,
       {},
       "",
       usage("unknown option '--output=p'")},
      {"a lone dash", {"-"}, 2, {}, "", usage("unknown option '-'")},
      {"-M with more letters", {"-MX", "prog.asm"}, 2, {}, "", usage("unknown option '-MX'")},
      {"-o without operand", {"prog.asm", "-o"}, 2, {}, "", usage("option '-o' needs a file name")},
      {"-o with an empty operand",
       {"-o", "", "prog.asm"},
       2,
       {},
       "",
       usage("option '-o' needs a file name")},
      {"-l without operand", {"prog.asm", "-l"}, 2, {}, "", usage("option '-l' needs a file name")},
      {"-I without operand", {"prog.asm", "-I"}, 2, {}, "", usage("option '-I' needs a directory")},
      {"-D without operand",
       {"prog.asm", "-D"},
       2,
       {},
       "",
       usage("option '-D' needs a symbol name")},
      {"-MF without operand",
       {"prog.asm", "-MD", "-MF"},
       2,
       {},
       "",
       usage("option '-MF' needs a file name")},
      {"-MT without operand",
       {"prog.asm", "-M", "-MT"},
       2,
       {},
       "",
       usage("option '-MT' needs a target")},
      {"-MF without -M or -MD",
       {"-MF", "p.d", "prog.asm"},
       2,
       {},
       "",
       usage("option '-MF' needs -M or -MD")},
      {"-MP without -M or -MD",
       {"-MP", "prog.asm"},
       2,
       {},
       "",
       usage("option '-MP' needs -M or -MD")},
      {"no source", {"-q", "-o", "p.mpo"}, 2, {}, "", usage("no source file")},
      {"two sources",
       {"-q", "prog.asm", "src/prog.asm"},
       2,
       {},
       "",
       usage("more than one source file: 'prog.asm' and 'src/prog.asm'")},
      {"an empty source name", {"-q", ""}, 2, {}, "", usage("empty source file name")},
      {"unknown diagnostics form",
       {"--diagnostics=xml", "prog.asm"},
       2,
       {},
       "",
       usage("unknown diagnostics form 'xml', use gnu, console, json or sarif")},
      {"diagnostics without a form",
       {"--diagnostics", "prog.asm"},
       2,
       {},
       "",
       usage("option '--diagnostics' needs =gnu, =console, =json or =sarif")},
      {"a lower-case symbol",
       {"-D", "x=1", "prog.asm"},
       2,
       {},
       "",
       usage("-D 'x=1': 'x' is not a symbol name (a letter, then letters and digits, at most "
             "6, upper case; not a register)")},
  });
}

TEST(OptionMode, DefineNamesAndValues) {
  struct Case {
    std::string define;
    bool accepted;
    // Refused rows carry a 0 to fill the place, and it is not compared.
    int value;  // when accepted
  };
  // '>' starts a hexadecimal number (>1F is 31) and '?' a binary one (?101 is 5). Two characters
  // pack high byte first: 'A' is 0x41 and 'B' is 0x42, giving 0x4142. Values run from -32768 to
  // 65535, negatives being kept as 16 bits, so -1 becomes 0xFFFF. 4294967297 is 2^32 + 1 and would
  // look like 1 if it wrapped in 32 bits, so it must be refused. Leading zeros do not mean octal:
  // 0000012 is 12. R12 is refused, while R1A is accepted.
  const Case cases[] = {
      {"FLAG", true, 1},       {"N=12", true, 12},
      {"N=>1F", true, 31},     {"N=?101", true, 5},
      {"N='A'", true, 65},     {"N='AB'", true, 0x4142},
      {"N=-1", true, 0xFFFF},  {"N=65535", true, 65535},
      {"N=0000012", true, 12}, {"$A;9=0", true, 0},
      {"R1A=2", true, 2},      {"N=-32768", true, 0x8000},
      {"N=", false, 0},        {"N=65536", false, 0},
      {"N=-32769", false, 0},  {"N=4294967297", false, 0},
      {"N=12Z", false, 0},     {"N=>1f", false, 0},
      {"N='ABC'", false, 0},   {"N=1+1", false, 0},
      {"N=X", false, 0},       {"=5", false, 0},
      {"LONGER7", false, 0},   {"9X", false, 0},
      {"A", false, 0},         {"B=2", false, 0},
      {"R12", false, 0},       {"P5=1", false, 0},
      {"lower", false, 0},     {"N.Q=1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.define);
    // Parsing alone is enough, so no host or file is needed. The source name is given so that a
    // missing source cannot be the error that is seen.
    ParsedOptions p = ParseOptions({"-D", c.define, "prog.asm"});
    if (!c.accepted) {
      // Only the start of the message is compared, as the reason after it differs from row to row.
      // The option's text must be quoted exactly as it was given.
      EXPECT_EQ(p.error.rfind("zarnasm: -D '" + c.define + "': ", 0), 0u) << p.error;
      continue;
    }
    ASSERT_EQ(p.error, "");
    // Has to stop the test on failure, because the next lines index element 0.
    ASSERT_EQ(p.settings.defines.size(), 1u);
    EXPECT_EQ(p.settings.defines[0].value, c.value);
    // Unsigned is expected unless the value starts with a minus sign. This flag is what tells N=-1
    // from N=65535, as both are stored as 0xFFFF. A define without a value, such as FLAG, also
    // counts as unsigned.
    EXPECT_EQ(p.settings.defines[0].isUnsigned, c.define.find("=-") == std::string::npos);
  }
}

TEST(OptionMode, ObjectAndListingAreThoseOfTheDialogue) {
  const std::string source = ReadTestData("golden/object_example_demo/input/DEMO.ASM");
  MemoryHost dialogue = MakeHost();
  dialogue.files["DEMO.ASM"] = source;
  // The semicolon accepts the default names for the rest, which are DEMO.LST and DEMO.MPO as read
  // below.
  ASSERT_EQ(RunAssembler({"DEMO;"}, dialogue), kExitOk);

  MemoryHost options = MakeHost();
  options.files["src/demo.asm"] = source;
  // Directory, letter case and object extension all differ from the dialogue run on purpose. The
  // results must still agree, so none of these names may find its way into the listing or the
  // object.
  ASSERT_EQ(RunAssembler({"-l", "out/demo.lst", "-o", "out/demo.obj", "src/demo.asm"}, options),
            kExitOk);
  EXPECT_TRUE(SameText(dialogue.files["DEMO.LST"], options.files["out/demo.lst"]));
  EXPECT_TRUE(SameText(dialogue.files["DEMO.MPO"], options.files["out/demo.obj"]));
  // The scratch files keep their fixed names in both modes and are compared byte for byte.
  EXPECT_EQ(dialogue.files["$TEMP.DAT"], options.files["$TEMP.DAT"]);
  EXPECT_EQ(dialogue.files["$NLIB.DAT"], options.files["$NLIB.DAT"]);
  EXPECT_EQ(options.console, kBannerLines + kCleanSummary);
}

TEST(OptionMode, NulNamesAreOrdinaryFiles) {
  // The same program under ordinary names gives the bytes every nul.* name must get.
  MemoryHost reference = MakeHost();
  reference.files["prog.asm"] = kProgram;
  ASSERT_EQ(RunAssembler({"-q", "-l", "prog.lst", "prog.asm"}, reference), kExitOk);
  const std::string object = reference.files["prog.mpo"];
  const std::string listing = reference.files["prog.lst"];
  // Reading a missing name from the map yields an empty string. Without these two checks, a
  // reference run that produced nothing would turn into an expectation of empty outputs.
  ASSERT_FALSE(object.empty());
  ASSERT_FALSE(listing.empty());

  struct Case {
    std::vector<std::string> args;
    std::string source;  // the name the program is stored under; empty: none
    int status;
    std::map<std::string, std::string> outputs;  // every file the run leaves, scratch aside
    std::string console;
    std::string errors;
  };
  const Case cases[] = {
      {{"-q", "nul.asm"}, "nul.asm", kExitOk, {{"nul.mpo", object}}, "", ""},
      {{"-q", "-l", "sub/Nul.lst", "-o", "NUL.MPO", "prog.asm"},
       "prog.asm",
       kExitOk,
       {{"sub/Nul.lst", listing}, {"NUL.MPO", object}},
       "",
       ""},
      {{"-q", "-o", "nul", "NUL.ASM"}, "NUL.ASM", kExitOk, {{"nul", object}}, "", ""},
      {{"-q", "-MD", "-MF", "Nul.d", "nul.asm"},
       "nul.asm",
       kExitOk,
       {{"nul.mpo", object}, {"Nul.d", "nul.mpo: nul.asm\n"}},
       "",
       ""},
      // -M writes no object and no listing, whatever their names would be.
      {{"-M", "-o", "nul.mpo", "-l", "nul.lst", "nul.asm"},
       "nul.asm",
       kExitOk,
       {},
       "nul.mpo: nul.asm\n",
       ""},
      {{"-q", "nul.asm"},
       "",
       2,
       {},
       "",
       "zarnasm: error: Unable to open nul.asm: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    // Takes the last two arguments as the label, so a row needs at least two of them.
    SCOPED_TRACE(c.args.back() + " " + c.args[c.args.size() - 2]);
    MemoryHost host = MakeHost();
    // An empty name stores nothing, which leaves the host without the source and makes the open
    // fail.
    if (!c.source.empty()) host.files[c.source] = kProgram;
    EXPECT_EQ(RunAssembler(c.args, host), c.status);
    std::map<std::string, std::string> left;
    for (const auto& [name, text] : host.files) {
      // Names and contents are collected together, so the comparison below catches an extra file,
      // a missing one and wrong bytes alike.
      if (name != c.source && name.find('$') == std::string::npos) left[name] = text;
    }
    EXPECT_EQ(left, c.outputs);
    EXPECT_EQ(host.console, c.console);
    EXPECT_EQ(host.errors, c.errors);
  }
}

TEST(OptionMode, NulWrittenInTheSourceIsStillTheNullDevice) {
  // A name inside the source keeps the dialogue's rule: COPY NUL reads nothing, even
  // when a file of that name exists, and is no dependency.
  MemoryHost host = MakeHost();
  // nul.asm holds two NOPs. If COPY read it, the module would have three NOPs instead of one and
  // its object could not match the reference. Both sources use IDT 'PROG', so the different file
  // names do not disturb that comparison.
  host.files["c.asm"] = "       IDT  'PROG'\n       COPY nul.asm\n       NOP\n       END\n";
  host.files["nul.asm"] = "       NOP\n       NOP\n";
  ASSERT_EQ(RunAssembler({"-q", "-l", "c.lst", "-MD", "c.asm"}, host), kExitOk) << host.errors;
  EXPECT_EQ(host.files["c.d"], "c.mpo: c.asm\n");
  MemoryHost reference = MakeHost();
  reference.files["prog.asm"] = kProgram;
  ASSERT_EQ(RunAssembler({"-q", "prog.asm"}, reference), kExitOk);
  EXPECT_TRUE(SameText(reference.files["prog.mpo"], host.files["c.mpo"]));
}

/// A console whose input never ends: every read gets another line.
class EndlessInputHost : public MemoryHost {
 public:
  // Returns true each time, so code that reads until the end of input would not stop here. The
  // counter is the evidence the test looks at.
  bool ConsoleReadLine(std::string& line) override {
    ++reads;
    line = "prog";
    return true;
  }
  int reads = 0;
};

TEST(OptionMode, NeverReadsTheConsole) {
  // The rows cover a finished run, a failed open, usage errors and -M. The row with only "-q"
  // names no source, the point where the dialogue would ask for one.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-q", "prog.asm"},
                                             {"-o", "x.mpo", "prog.asm"},
                                             {"--diagnostics=console", "missing.asm"},
                                             {"-x"},
                                             {"-q"},
                                             {"-M", "prog.asm"}}) {
    SCOPED_TRACE(args.back());
    EndlessInputHost host;
    // MakeHost returns a plain MemoryHost, so this derived host is built directly and takes over
    // just the clock.
    host.clock = MakeHost().clock;
    host.files["prog.asm"] = kProgram;
    // The status is ignored because the rows mix successful and failing command lines.
    RunAssembler(args, host);
    EXPECT_EQ(host.reads, 0);
  }
}

TEST(OptionMode, BinaryFinishesWithAnEndlessStandardInput) {
  ScratchDir dir;
  dir.put("prog.asm", kProgram);
  ProcessSetup setup(dir.path());
  setup.input = "/dev/zero";  // never ends, never gives a line end
  // Turns a hang into a failed check instead of blocking the whole test run.
  setup.timeLimitSeconds = 20;
  ProcessResult r = RunProcess(ZARN_BINARY, {"-o", "p.mpo", "prog.asm"}, setup);
  // Stops here on failure, since the status and output of a killed process would say nothing about
  // option mode.
  ASSERT_TRUE(r.exited) << "killed: it waited on standard input";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBannerLines + kCleanSummary);
  EXPECT_FALSE(dir.read("p.mpo").empty());
}

}  // namespace
}  // namespace zarn::test
