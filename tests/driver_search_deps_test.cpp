// Where COPY and MLIB files are found (current directory, the directory of the file
// holding the statement, each -I directory; the dialogue only the first), the make
// rules of -M and -MD, and symbols defined with -D.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "support/harness.h"
#include "support/listing_probe.h"

namespace zarn::test {
namespace {

/// Runs with `args` on a host holding `files`; returns the host.
MemoryHost RunWith(const std::map<std::string, std::string>& files,
                   const std::vector<std::string>& args, int status) {
  MemoryHost host = MakeHost();
  for (const auto& [name, text] : files) host.files[name] = text;
  // EXPECT is used because ASSERT returns without a value, which does not compile in a function
  // that returns a host. A wrong status is recorded with the error text, and the caller still gets
  // the host to inspect.
  EXPECT_EQ(RunAssembler(args, host), status) << host.errors;
  return host;
}

TEST(FileSearch, CopyLooksInTheCurrentDirectoryThenBesideThenEachIncludeDirectory) {
  struct Case {
    std::vector<std::string> copies;  // where a copy of x.asm exists
    std::string found;                // empty: nowhere
    int status = 0;
  };
  const Case cases[] = {
      {{"x.asm", "src/x.asm", "one/x.asm", "two/x.asm"}, "x.asm"},
      {{"src/x.asm", "one/x.asm", "two/x.asm"}, "src/x.asm"},
      {{"one/x.asm", "two/x.asm"}, "one/x.asm"},
      {{"two/x.asm"}, "two/x.asm"},
      {{"three/x.asm"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found.empty() ? "nowhere" : c.found);
    std::map<std::string, std::string> files = {{"src/m.asm", "       COPY x.asm\n       END\n"}};
    for (const std::string& f : c.copies) files[f] = "       NOP\n";
    MemoryHost host = RunWith(
        files, {"-M", "-MT", "t", "-I", "one", "-Itwo", "--no-source-line", "src/m.asm"}, c.status);
    // A file found nowhere stops the run, and no rule is written.
    EXPECT_EQ(host.console, c.found.empty() ? "" : "t: src/m.asm \\\n " + c.found + "\n");
    EXPECT_EQ(host.errors, c.found.empty() ? "src/m.asm:1:13: fatal error: COPY FILE OPEN ERROR "
                                             "'x.asm': No such file or directory\n"
                                           : "");
  }
}

TEST(FileSearch, NestedFilesAreLookedForBesideTheirOwnFile) {
  // Each level is found beside the file that names it, ignoring case as always.
  const std::map<std::string, std::string> files = {
      {"src/m.asm", "       COPY lvl1/a.asm\n       END\n"},
      {"src/lvl1/a.asm", "       COPY lvl2/B.ASM\n"},
      {"src/lvl1/lvl2/b.asm", "       COPY /abs/none.asm\n"},
      // Where a search beside the file or in the -I folder would find the absolute
      // name if it were joined to them.
      {"src/lvl1/lvl2/abs/none.asm", "       NOP\n"},
      {"inc/abs/none.asm", "       NOP\n"},
  };
  // The console form goes on past the missing file, as the dialogue does.
  MemoryHost host = RunWith(files, {"-M", "--diagnostics=console", "-I", "inc", "src/m.asm"}, 1);
  const std::string rule = "m.mpo: src/m.asm \\\n src/lvl1/a.asm \\\n src/lvl1/lvl2/b.asm\n";
  ASSERT_GE(host.console.size(), rule.size());
  EXPECT_EQ(host.console.substr(host.console.size() - rule.size()), rule);
  // An absolute name is looked for only as it is.
  MemoryHost gnu = RunWith(files, {"-M", "--no-source-line", "-I", "inc", "src/m.asm"}, 1);
  EXPECT_EQ(gnu.errors,
            "src/lvl1/lvl2/B.ASM:1:13: fatal error: COPY FILE OPEN ERROR '/abs/none.asm': No such "
            "file or directory\n");
}

TEST(FileSearch, FoldersAreJoinedToNamesWithOneSlash) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string rule;
  };
  const Case cases[] = {
      {"an -I folder given with its slash",
       {{"m.asm", "       COPY defs.asm\n       END\n"}, {"inc/defs.asm", "       NOP\n"}},
       {"-M", "-I", "inc/", "m.asm"},
       "m.mpo: m.asm \\\n inc/defs.asm\n"},
      {"a source in the root folder, searched beside itself",
       {{"/m.asm", "       COPY defs.asm\n       END\n"}, {"/defs.asm", "       NOP\n"}},
       {"-M", "/m.asm"},
       "m.mpo: /m.asm \\\n /defs.asm\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost host = RunWith(c.files, c.args, 0);
    EXPECT_EQ(host.console, c.rule);
    EXPECT_EQ(host.errors, "");
  }
}

TEST(FileSearch, TheDialogueLooksInTheCurrentDirectoryOnly) {
  const std::map<std::string, std::string> files = {
      {"M.ASM", "       COPY sub/a.asm\n       END\n"},
      {"sub/a.asm", "       COPY b.asm\n"},
      {"sub/b.asm", "       NOP\n"},
  };
  // sub/a.asm is reachable from the current directory in both modes, but b.asm exists only beside
  // it. The dialogue therefore fails on the inner COPY, and option mode assembles the same files
  // without an error.
  MemoryHost dialogue = RunWith(files, {"M;"}, 1);
  EXPECT_NE(dialogue.files["M.LST"].find("COPY FILE OPEN ERROR"), std::string::npos);
  MemoryHost options = RunWith(files, {"-q", "-l", "M.LST", "M.ASM"}, 0);
  EXPECT_EQ(options.files["M.LST"].find("COPY FILE OPEN ERROR"), std::string::npos);
}

TEST(FileSearch, LibrariesAreFoundBesideTheSourceAndInIncludeDirectories) {
  // A macro's file name is the MLIB text followed by the macro name: 'NEAR/QQ' and QQONE give
  // NEAR/QQQQONE, found beside the source ignoring case, and 'FAR/RR' and RRTWO give FAR/RRRRTWO,
  // found under lib. QQMLIST is formed the same way; the second library has no such list and its
  // macro is still found.
  const std::map<std::string, std::string> files = {
      {"src/m.asm",
       "       MLIB 'NEAR/QQ'\n"
       "       MLIB 'FAR/RR'\n"
       "       QQONE\n"
       "       RRTWO\n"
       "       END\n"},
      {"src/NEAR/QQMLIST", "QQONE\n"},
      {"src/near/qqqqone", "QQQQONE $MACRO\n       BYTE 1\n       $END\n"},
      {"lib/FAR/RRRRTWO", "RRRRTWO $MACRO\n       BYTE 2\n       $END\n"},
  };
  MemoryHost host = RunWith(files, {"-l", "m.lst", "-MD", "-I", "lib", "src/m.asm"}, 0);
  EXPECT_EQ(host.errors, "");
  Listed one = StatementIn(host.files["m.lst"], "       QQONE");
  EXPECT_EQ(one.diagnostics, std::vector<std::string>{});
  // The list and the macro files count as dependencies just like COPY files, each under the
  // directory where it was found.
  EXPECT_EQ(host.files["m.d"],
            "m.mpo: src/m.asm \\\n src/NEAR/QQMLIST \\\n src/near/qqqqone \\\n"
            " lib/FAR/RRRRTWO\n");
}

TEST(FileSearch, ALibraryNamedAgainFromAnotherFolderIsTheOneBesideThatFile) {
  // The first MLIB finds no directory file beside the source; the same prefix named
  // from a COPY file in another folder finds the library there: its directory hides
  // NOP, whose macro gives BYTE 7, and both files enter the rule.
  const std::map<std::string, std::string> files = {
      {"src/m.asm",
       "       MLIB 'LB/Q'\n"
       "       COPY oth/c.asm\n"
       "       NOP\n"
       "       END\n"},
      {"oth/c.asm", "       MLIB 'LB/Q'\n"},
      {"oth/LB/QMLIST", "NOP\n"},
      {"oth/LB/QNOP", "NOP    $MACRO\n       BYTE 7\n       $END\n"},
  };
  MemoryHost host = RunWith(files, {"-q", "-l", "m.lst", "-MD", "src/m.asm"}, 0);
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(StatementIn(host.files["m.lst"], "       BYTE 7").object, "07");
  EXPECT_EQ(host.files["m.d"],
            "m.mpo: src/m.asm \\\n oth/c.asm \\\n oth/LB/QMLIST \\\n oth/LB/QNOP\n");
}

TEST(Dependencies, RuleFilesAndTargets) {
  const std::map<std::string, std::string> files = {
      {"src/p.asm", "       COPY defs.asm\n       COPY defs.asm\n       END\n"},
      {"src/defs.asm", "       NOP\n"},
      {"my dir/q.asm", "       COPY sub$/h#1.asm\n       END\n"},
      {"my dir/sub$/h#1.asm", "       NOP\n"},
      {".prog", "       NOP\n       END\n"},
  };
  struct Case {
    std::vector<std::string> args;
    std::string file;  // where the rule is; empty: standard output
    std::string rule;
  };
  const Case cases[] = {
      {{"-MD", "-o", "out/p.mpo", "src/p.asm"},
       "out/p.d",
       "out/p.mpo: src/p.asm \\\n src/defs.asm\n"},
      {{"-MD", "src/p.asm"}, "p.d", "p.mpo: src/p.asm \\\n src/defs.asm\n"},
      {{"-MD", "-o", "out/p", "src/p.asm"}, "out/p.d", "out/p: src/p.asm \\\n src/defs.asm\n"},
      {{"-MD", "-MF", "deps/p.dep", "-MP", "src/p.asm"},
       "deps/p.dep",
       "p.mpo: src/p.asm \\\n src/defs.asm\n\nsrc/defs.asm:\n"},
      // -MT targets are written as given, so that make expands a variable in them;
      // the object's name, a file name, is quoted for make.
      {{"-MD", "-MT", "all", "-MT", "$(OBJ)", "src/p.asm"},
       "p.d",
       "all $(OBJ): src/p.asm \\\n src/defs.asm\n"},
      {{"-MD", "-o", "my dir/p$.mpo", "src/p.asm"},
       "my dir/p$.d",
       "my\\ dir/p$$.mpo: src/p.asm \\\n src/defs.asm\n"},
      {{"-M", "src/p.asm"}, "", "p.mpo: src/p.asm \\\n src/defs.asm\n"},
      {{"-M", "-MF", "p.d", "src/p.asm"}, "p.d", "p.mpo: src/p.asm \\\n src/defs.asm\n"},
      {{"-M", "-MD", "src/p.asm"}, "", "p.mpo: src/p.asm \\\n src/defs.asm\n"},
      {{"-M", "my dir/q.asm"}, "", "q.mpo: my\\ dir/q.asm \\\n my\\ dir/sub$$/h\\#1.asm\n"},
      // A name whose only '.' starts it has no extension to take off.
      {{"-MD", ".prog"}, ".prog.d", ".prog.mpo: .prog\n"},
      {{"-MD", "-o", "out/.x", "src/p.asm"}, "out/.x.d", "out/.x: src/p.asm \\\n src/defs.asm\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.args[c.args.size() - 2]);
    MemoryHost host = RunWith(files, c.args, 0);
    const bool only = c.args[0] == "-M";
    if (c.file.empty()) {
      EXPECT_EQ(host.console, c.rule);
    } else {
      EXPECT_EQ(host.files[c.file], c.rule);
      if (only) {
        EXPECT_EQ(host.console, "");
      }
    }
    // -M assembles nothing: no object, no listing, no scratch files.
    std::size_t written = host.files.size() - files.size() - (c.file.empty() ? 0 : 1);
    if (only) {
      EXPECT_EQ(written, 0u);
    } else {
      EXPECT_EQ(written, 1u);  // the object: the scratch files went to a removed directory
    }
  }
}

TEST(Dependencies, NoRuleWhenTheObjectOrTheListingCannotBeWritten) {
  using Marks = std::map<std::string, bool> MemoryHost::*;
  struct Case {
    const char* file;
    Marks fault;        // not created, failing at its close, or not put under its name
    std::string error;  // the start of the message, before the system's reason
  };
  const Case cases[] = {
      {"p.mpo", &MemoryHost::unwritable, "zarnasm: error: Unable to create p.mpo"},
      {"p.mpo", &MemoryHost::unclosable, "zarnasm: error: Unable to write p.mpo"},
      {"p.lst", &MemoryHost::unclosable, "zarnasm: error: Unable to write p.lst"},
      {"p.mpo", &MemoryHost::unrenamable, "zarnasm: error: Unable to write p.mpo"},
      {"p.lst", &MemoryHost::unrenamable, "zarnasm: error: Unable to write p.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MemoryHost host = MakeHost();
    host.files["p.asm"] = "       NOP\n       END\n";
    (host.*c.fault)[c.file] = true;
    EXPECT_EQ(RunAssembler({"-q", "-MD", "-l", "p.lst", "p.asm"}, host), kExitFailure);
    EXPECT_EQ(host.files.count("p.d"), 0u);
    EXPECT_EQ(host.files.count(c.file), 0u);
    EXPECT_EQ(host.errors.rfind(c.error, 0), 0u) << host.errors;
    // A name that could not be put in place says why.
    if (c.fault == &MemoryHost::unrenamable) {
      EXPECT_NE(host.errors.find("Device or resource busy"), std::string::npos) << host.errors;
    }
  }
}

TEST(Dependencies, RuleFileNeverOverwritesTheSourceAnOutputOrACopyFile) {
  const std::string plain = "       NOP\n       END\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
    // Rows that need no COPY statement keep this default; the last row replaces it to bring in
    // inc.asm.
    std::string source = "       NOP\n       END\n";
  };
  // The message gives the -MF name first and then the file it collides with. P.ASM is refused for
  // p.asm, so the comparison ignores case.
  const Case cases[] = {
      {{"-MD", "-MF", "p.asm", "p.asm"},
       "zarnasm: error: Unable to write p.asm: the same file as the source p.asm\n"},
      {{"-MD", "-MF", "p.mpo", "p.asm"},
       "zarnasm: error: Unable to write p.mpo: the same file as the object p.mpo\n"},
      {{"-M", "-MF", "P.ASM", "p.asm"},
       "zarnasm: error: Unable to write P.ASM: the same file as the source p.asm\n"},
      {{"-MD", "-l", "p.lst", "-MF", "p.lst", "p.asm"},
       "zarnasm: error: Unable to write p.lst: the same file as the listing p.lst\n"},
      {{"-MD", "-MF", "inc.asm", "p.asm"},
       "zarnasm: error: Unable to write inc.asm: the same file as the COPY file inc.asm\n",
       "       COPY inc.asm\n       END\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MemoryHost host = MakeHost();
    host.files["p.asm"] = c.source;
    // Present in every row, even where nothing copies it, so that the expected file count is
    // always two.
    host.files["inc.asm"] = plain;
    EXPECT_EQ(RunAssembler(c.args, host), kExitFailure);
    EXPECT_EQ(host.errors, c.error);
    // The refusal may leave no object, listing or scratch file either. This holds even for
    // inc.asm, which the driver learns of only by reading the source.
    EXPECT_EQ(host.files.size(), 2u) << "a file was written";
    EXPECT_EQ(host.files["p.asm"], c.source);
    EXPECT_EQ(host.files["inc.asm"], plain);
  }
}

TEST(Define, SymbolsInEveryModuleOfBothPasses) {
  const std::string source =
      "       IDT  'ONE'\n"
      "       BYTE FLAG,N\n"
      "       END\n"
      "       IDT  'TWO'\n"
      "X      EQU  N+1\n"
      "       DATA X,NEG\n"
      "       END\n";
  MemoryHost host =
      RunWith({{"t.asm", source}},
              {"-q", "-DFLAG", "-D", "N=>20", "-D", "NEG=-2", "-l", "t.lst", "t.asm"}, 0);
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(StatementIn(host.files["t.lst"], "       BYTE FLAG,N").object, "01 20");
  EXPECT_EQ(StatementIn(host.files["t.lst"], "       DATA X,NEG").object, "0021 FFFE");

  MemoryHost without = RunWith({{"t.asm", source}}, {"-q", "t.asm"}, 1);
  EXPECT_NE(without.errors.find("t.asm:2:13: error: UNDEFINED SYMBOL 'FLAG'"), std::string::npos)
      << without.errors;
}

TEST(Define, TheSourceCannotDefineTheNameAgain) {
  const std::string source =
      "N      EQU  2\n"
      "N      NOP\n"
      "       BYTE N\n"
      "       END\n";
  MemoryHost host = RunWith({{"t.asm", source}},
                            {"-q", "-D", "N=7", "--no-source-line", "-l", "t.lst", "t.asm"}, 1);
  EXPECT_EQ(host.errors,
            "t.asm:1:1: error: DUPLICATE DEFINITION 'N'\n"
            "t.asm:2:1: error: DUPLICATE DEFINITION 'N'\n");
  // The command line's value stands.
  EXPECT_EQ(StatementIn(host.files["t.lst"], "       BYTE N").object, "07");
}

}  // namespace
}  // namespace zarn::test
