// Standard error of option mode as a user meets it: each diagnostic at its file,
// line and column with its subject, the source line and caret, the body line of a
// macro with one note per call, hints, the fatal missing COPY file, the json and
// sarif documents, colours, and no object after errors. Expected texts are written
// by hand from the sources.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/memory_host.h"
#include "support/harness.h"
#include "tables/messages.h"

namespace zarn::test {
namespace {

using nlohmann::json;

// Runs the assembler's option mode in memory and compares what comes out with fixed texts. A test
// fills the files map of a MemoryHost, hands the command line to RunAssembler, then checks the
// exit status, host.errors, host.console and the files left behind. The source below feeds the
// tests of the text form and, through JsonOf, those of the json and sarif forms. Its line numbers
// and columns are therefore repeated in kBeforeCopy and in the field checks further down, so
// moving a line or a blank here means changing them all.
const char kSource[] =
    "        IDT  'T'\n"        // 1
    "PRINT   $MACRO A\n"        // 2
    "        CALX @A\n"         // 3
    "        $END\n"            // 4
    "        MVO  %5,A\n"       // 5
    "        MOV  COUNT,A\n"    // 6
    "        PRINT X\n"         // 7
    "        COPY board.inc\n"  // 8
    "start   clr  a\n"          // 9
    "        END\n";            // 10

// What lines 5 to 7 give, whether or not board.inc is there.
const char kBeforeCopy[] =
    "t.asm:5:9: error: INVALID OPCODE 'MVO'\n"
    "    5 |         MVO  %5,A\n"
    "      |         ^~~\n"
    "t.asm:5:9: note: did you mean 'MOV'?\n"
    "t.asm:6:14: error: UNDEFINED SYMBOL 'COUNT'\n"
    "    6 |         MOV  COUNT,A\n"
    "      |              ^~~~~\n"
    "t.asm:3:9: error: INVALID OPCODE 'CALX'\n"
    "    3 |         CALX @A\n"
    "      |         ^~~~\n"
    "t.asm:3:9: note: did you mean 'CALL'?\n"
    "t.asm:7:9: note: in expansion of macro PRINT\n";

TEST(DiagnosticForms, TheMissingCopyFileStopsTheRun) {
  MemoryHost host = MakeHost();
  host.files["t.asm"] = kSource;
  // Putting an object there first makes the count of 0 below prove a removal, not just that
  // nothing was written.
  host.files["t.mpo"] = "an object of an earlier run\n";
  // There is no -q here, so the empty console checked below comes from the fatal error and not
  // from the option.
  EXPECT_EQ(RunAssembler({"-o", "t.mpo", "-l", "t.lst", "t.asm"}, host), kExitErrors);
  EXPECT_TRUE(SameText(std::string(kBeforeCopy) +
                           "t.asm:8:14: fatal error: COPY FILE OPEN ERROR 'board.inc': No such "
                           "file or directory\n"
                           "    8 |         COPY board.inc\n"
                           "      |              ^~~~~~~~~\n",
                       host.errors));
  // No banner before the fatal error, no object (the old one is gone), no listing.
  EXPECT_EQ(host.console, "");
  EXPECT_EQ(host.files.count("t.mpo"), 0u);
  EXPECT_EQ(host.files.count("t.lst"), 0u);
}

TEST(DiagnosticForms, LowerCaseGetsTheUpperCaseHint) {
  MemoryHost host = MakeHost();
  host.files["t.asm"] = kSource;
  // The content is a lone comment line, so the copied file adds no diagnostics of its own and
  // kBeforeCopy still holds as the beginning of the output.
  host.files["board.inc"] = "* the board\n";
  EXPECT_EQ(RunAssembler({"-q", "-l", "t.lst", "t.asm"}, host), kExitErrors);
  EXPECT_TRUE(SameText(std::string(kBeforeCopy) +
                           "t.asm:9:1: error: BLANK MISSING 'start'\n"
                           "    9 | start   clr  a\n"
                           "      | ^~~~~\n"
                           "t.asm:9:1: note: names and mnemonics are upper case; did you mean "
                           "'START'?\n"
                           "t.asm:9:9: error: INVALID OPCODE 'clr'\n"
                           "    9 | start   clr  a\n"
                           "      |         ^~~\n"
                           "t.asm:9:9: note: names and mnemonics are upper case; did you mean "
                           "'CLR'?\n",
                       host.errors));
  // Errors leave no object; the listing shows them.
  EXPECT_EQ(host.files.count("t.mpo"), 0u);
  EXPECT_NE(host.files["t.lst"].find(" *********  BLANK MISSING"), std::string::npos);
}

// The macro is not defined in m.asm; it is found through the MLIB prefix, and the warning names
// the library file while the note names the calling line.
TEST(DiagnosticForms, ALibraryMacroIsReportedAtTheLibraryFilesLine) {
  MemoryHost host = MakeHost();
  host.files["m.asm"] =
      "       IDT  'L'\n"
      "       MLIB 'LIB/PR'\n"
      "       SHOW 1\n"
      "       END\n";
  host.files["LIB/PRSHOW"] =
      "* SHOW gives one byte\n"
      "SHOW   $MACRO P\n"
      "       NOP\n"
      "       BYTE 300\n"
      "       $END\n";
  // A truncated byte is only a warning, so the status stays kExitOk although standard error is not
  // empty.
  EXPECT_EQ(RunAssembler({"-q", "m.asm"}, host), kExitOk);
  EXPECT_TRUE(
      SameText("LIB/PRSHOW:4:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
               "    4 |        BYTE 300\n"
               "      |             ^~~\n"
               "m.asm:3:8: note: in expansion of macro SHOW\n",
               host.errors));
}

TEST(DiagnosticForms, NestedCallsGetOneNoteEachInnermostFirst) {
  MemoryHost host = MakeHost();
  host.files["n.asm"] =
      "       IDT  'N'\n"  // 1
      "ONE    $MACRO\n"    // 2
      "       BYTE 300\n"  // 3
      "       $END\n"      // 4
      "TWO    $MACRO\n"    // 5
      "       ONE\n"       // 6
      "       $END\n"      // 7
      "THREE  $MACRO\n"    // 8
      "       TWO\n"       // 9
      "       $END\n"      // 10
      "       THREE\n"     // 11
      "       END\n";      // 12
  EXPECT_EQ(RunAssembler({"-q", "n.asm"}, host), kExitOk);
  EXPECT_TRUE(
      SameText("n.asm:3:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
               "    3 |        BYTE 300\n"
               "      |             ^~~\n"
               "n.asm:6:8: note: in expansion of macro ONE\n"
               "n.asm:9:8: note: in expansion of macro TWO\n"
               "n.asm:11:8: note: in expansion of macro THREE\n",
               host.errors));
  // One line per diagnostic and note for tools.
  MemoryHost bare = MakeHost();
  // The second run gets the same source, so the only change is the option: the source line and
  // caret line go, while the warning and its three notes stay as they were.
  bare.files = host.files;
  EXPECT_EQ(RunAssembler({"-q", "--no-source-line", "n.asm"}, bare), kExitOk);
  EXPECT_TRUE(
      SameText("n.asm:3:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
               "n.asm:6:8: note: in expansion of macro ONE\n"
               "n.asm:9:8: note: in expansion of macro TWO\n"
               "n.asm:11:8: note: in expansion of macro THREE\n",
               bare.errors));
}

/// The json document of a run of kSource (board.inc missing).
json JsonOf(std::vector<std::string> args) {
  MemoryHost host = MakeHost();
  host.files["t.asm"] = kSource;
  // The source name goes after the options. args is passed by value, so the caller's list is not
  // changed.
  args.push_back("t.asm");
  // EXPECT is needed here because the ASSERT macros return without a value and do not compile in a
  // function that returns json.
  EXPECT_EQ(RunAssembler(args, host), kExitErrors);
  // The whole of standard error must be one document: json::parse throws if a banner or a plain
  // text line is mixed in.
  return json::parse(host.errors);
}

// The text form prints four diagnostics and three notes for this source. Here the notes are nested
// in the record they belong to, so the array has four elements.
TEST(DiagnosticForms, JsonGivesEveryFieldOfEachRecord) {
  const json doc = JsonOf({"-q", "--diagnostics=json"});
  ASSERT_TRUE(doc.is_array());
  // ASSERT stops the test before the indexing below, since operator[] on a const json array does
  // not check its bounds.
  ASSERT_EQ(doc.size(), 4u) << doc.dump(2);
  const json& opcode = doc[0];
  EXPECT_EQ(opcode["kind"], "error");
  EXPECT_EQ(opcode["code"], "InvalidOpcode");
  EXPECT_EQ(opcode["number"], 17);
  EXPECT_EQ(opcode["message"], "INVALID OPCODE");
  EXPECT_EQ(opcode["subject"], "MVO");
  EXPECT_EQ(opcode["reason"], nullptr);
  EXPECT_EQ(opcode["file"], "t.asm");
  EXPECT_EQ(opcode["line"], 5);
  EXPECT_EQ(opcode["column"], 9);
  // The end column is one past the subject: 'MVO' starts at 9 and has three characters, so 9 + 3 =
  // 12.
  EXPECT_EQ(opcode["endColumn"], 12);
  ASSERT_EQ(opcode["notes"].size(), 1u);
  EXPECT_EQ(opcode["notes"][0]["message"], "did you mean 'MOV'?");

  EXPECT_EQ(doc[1]["code"], "UndefinedSymbol");
  EXPECT_EQ(doc[1]["subject"], "COUNT");
  EXPECT_EQ(doc[1]["column"], 14);
  // A record without notes still carries the key, with an empty array and not null.
  EXPECT_EQ(doc[1]["notes"], json::array());

  // The macro's body line, then its notes with their own places.
  const json& body = doc[2];
  EXPECT_EQ(body["line"], 3);
  // Element 0 is the spelling hint for CALX and element 1 the macro call, the same order as in the
  // text form.
  ASSERT_EQ(body["notes"].size(), 2u);
  EXPECT_EQ(body["notes"][1]["message"], "in expansion of macro PRINT");
  EXPECT_EQ(body["notes"][1]["file"], "t.asm");
  EXPECT_EQ(body["notes"][1]["line"], 7);
  EXPECT_EQ(body["notes"][1]["column"], 9);
  EXPECT_EQ(body["notes"][1]["endColumn"], 14);

  // The subject and the system's reason are fields of their own here; the text form joins them to
  // the message in one line.
  const json& fatal = doc[3];
  EXPECT_EQ(fatal["kind"], "fatal");
  EXPECT_EQ(fatal["code"], "CopyOpenError");
  EXPECT_EQ(fatal["number"], 23);
  EXPECT_EQ(fatal["subject"], "board.inc");
  EXPECT_EQ(fatal["reason"], "No such file or directory");
  EXPECT_EQ(fatal["line"], 8);
  EXPECT_EQ(fatal["column"], 14);
}

// Uses the same run as the json test, so the results come in the same order: MVO, COUNT, CALX,
// then the COPY file.
TEST(DiagnosticForms, SarifCarriesTheLogTheServicesRead) {
  const json log = JsonOf({"-q", "--diagnostics=sarif"});
  EXPECT_EQ(log["version"], "2.1.0");
  EXPECT_TRUE(log["$schema"].is_string());
  ASSERT_EQ(log["runs"].size(), 1u);
  const json& run = log["runs"][0];
  const json& driver = run["tool"]["driver"];
  EXPECT_EQ(driver["name"], "zarnasm");
  EXPECT_EQ(driver["version"], ZARN_VERSION);
  // One rule per diagnostic code, in number order, with its text.
  ASSERT_EQ(driver["rules"].size(), static_cast<std::size_t>(kMessageCount));
  // The index into the rules equals the number that the json form gives for the same code, 17 for
  // InvalidOpcode, so a change in the message order shows up in both tests.
  EXPECT_EQ(driver["rules"][17]["id"], "InvalidOpcode");
  EXPECT_EQ(driver["rules"][17]["shortDescription"]["text"], "INVALID OPCODE");
  EXPECT_EQ(driver["rules"][0]["defaultConfiguration"]["level"], "warning");

  const json& results = run["results"];
  ASSERT_EQ(results.size(), 4u);
  for (const json& r : results) {
    EXPECT_TRUE(r["ruleId"].is_string());
    // This includes the fatal record: SARIF has no level above error, so "fatal" of the json form
    // becomes "error" here.
    EXPECT_EQ(r["level"], "error");
    EXPECT_TRUE(r["message"]["text"].is_string());
    const json& place = r["locations"][0]["physicalLocation"];
    EXPECT_EQ(place["artifactLocation"]["uri"], "t.asm");
    EXPECT_TRUE(place["region"]["startLine"].is_number_integer());
    EXPECT_TRUE(place["region"]["startColumn"].is_number_integer());
  }
  EXPECT_EQ(results[0]["ruleId"], "InvalidOpcode");
  EXPECT_EQ(results[0]["message"]["text"], "INVALID OPCODE 'MVO'");
  EXPECT_EQ(results[0]["locations"][0]["physicalLocation"]["region"]["startLine"], 5);
  EXPECT_EQ(results[0]["locations"][0]["physicalLocation"]["region"]["startColumn"], 9);
  // Hints and macro calls both end up as related locations, so the CALX result has two of them,
  // with the call at index 1.
  const json& related = results[2]["relatedLocations"];
  ASSERT_EQ(related.size(), 2u);
  EXPECT_EQ(related[1]["message"]["text"], "in expansion of macro PRINT");
  EXPECT_EQ(related[1]["physicalLocation"]["region"]["startLine"], 7);
  EXPECT_EQ(results[3]["message"]["text"],
            "COPY FILE OPEN ERROR 'board.inc': No such file or directory");
}

// Standard error must stay empty when a file is named, and the file must hold the same document
// that JsonOf reads from standard error.
TEST(DiagnosticForms, TheDocumentGoesToTheDiagnosticsFile) {
  MemoryHost host = MakeHost();
  host.files["t.asm"] = kSource;
  EXPECT_EQ(
      RunAssembler({"-q", "--diagnostics=json", "--diagnostics-file=out/d.json", "t.asm"}, host),
      kExitErrors);
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(json::parse(host.files["out/d.json"]), JsonOf({"-q", "--diagnostics=json"}));
  // A clean run writes an empty array.
  MemoryHost clean = MakeHost();
  clean.files["c.asm"] = "       NOP\n       END\n";
  EXPECT_EQ(RunAssembler({"-q", "--diagnostics=sarif", "c.asm"}, clean), kExitOk);
  // The surrounding log is still written when there is nothing to report. A missing results key
  // would read as null, which does not equal an empty array.
  EXPECT_EQ(json::parse(clean.errors)["runs"][0]["results"], json::array());
}

// The cases fix the precedence: an explicit always or never decides alone, and only auto looks at
// the terminal and at NO_COLOR.
TEST(DiagnosticForms, ColourFollowsTheOptionTheTerminalAndNoColor) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool terminal;
    const char* noColor;  // nullptr: unset
    bool coloured;
  };
  const Case cases[] = {
      {"auto, a terminal", {}, true, nullptr, true},
      {"auto, no terminal", {}, false, nullptr, false},
      {"auto, NO_COLOR set", {}, true, "1", false},
      {"auto, NO_COLOR empty counts as unset", {}, true, "", true},
      {"--color=auto", {"--color=auto"}, true, nullptr, true},
      {"--color=always without a terminal", {"--color=always"}, false, nullptr, true},
      {"--color=always beats NO_COLOR", {"--color=always"}, false, "1", true},
      {"--color=never on a terminal", {"--color=never"}, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host = MakeHost();
    host.files["c.asm"] = "       BYTE 300\n       END\n";
    host.errorTerminal = c.terminal;
    // The variable is set only for a non-null value, which keeps "unset" apart from "set but
    // empty"; a null pointer could not be assigned to a std::string anyway.
    if (c.noColor != nullptr) host.environment["NO_COLOR"] = c.noColor;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "c.asm"});
    EXPECT_EQ(RunAssembler(args, host), kExitOk);
    // Place and subject are bold, the word warning bold magenta, the caret bold green, and each
    // span is reset before plain text follows. Without the escapes the text equals the plain one
    // below.
    const std::string coloured =
        "\x1b[1mc.asm:1:13:\x1b[0m \x1b[1;35mwarning:\x1b[0m WARNING - BYTE VALUE TRUNCATED "
        "\x1b[1m'300'\x1b[0m\n"
        "    1 |        BYTE 300\n"
        "      |             \x1b[1;32m^~~\x1b[0m\n";
    const std::string plain =
        "c.asm:1:13: warning: WARNING - BYTE VALUE TRUNCATED '300'\n"
        "    1 |        BYTE 300\n"
        "      |             ^~~\n";
    EXPECT_EQ(host.errors, c.coloured ? coloured : plain);
  }
}

// An old object is in place before each run, so the cases tell apart an object that is removed and
// one that is written anew.
TEST(DiagnosticForms, ErrorsLeaveNoObjectUnlessKept) {
  const std::string faulty = "       BOGUS\n       END\n";
  const std::string clean = "       NOP\n       END\n";
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> extra;
    int status;
    bool object;
  };
  const Case cases[] = {
      {"errors remove the old object", faulty, {}, kExitErrors, false},
      {"--keep-object keeps it", faulty, {"--keep-object"}, kExitErrors, true},
      {"a clean run writes it", clean, {}, kExitOk, true},
      {"warnings are no errors", "       BYTE 300\n       END\n", {}, kExitOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host = MakeHost();
    host.files["p.asm"] = c.source;
    host.files["p.mpo"] = "old\n";
    std::vector<std::string> args = {"-q", "-l", "p.lst", "-o", "p.mpo"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back("p.asm");
    EXPECT_EQ(RunAssembler(args, host), c.status);
    // ASSERT comes first because operator[] below would create an empty entry for a missing
    // object, and that entry would pass as different from the old text.
    ASSERT_EQ(host.files.count("p.mpo"), c.object ? 1u : 0u);
    if (c.object) {
      // Keeping the object means that the faulty run writes its own; the earlier content must not
      // survive.
      EXPECT_NE(host.files["p.mpo"], "old\n");
    }
    // Ordinary errors still leave a listing, unlike the fatal COPY error in the first test.
    EXPECT_FALSE(host.files["p.lst"].empty());
  }
}

// A source that cannot be opened gives kExitFailure, not the kExitErrors of faulty statements, and
// the line starts with the program's name because there is no file position to show.
TEST(DiagnosticForms, ProblemsOfTheRunGiveTheSystemsReason) {
  MemoryHost host = MakeHost();
  EXPECT_EQ(RunAssembler({"-o", "x.mpo", "nosuch.asm"}, host), kExitFailure);
  EXPECT_EQ(host.errors, "zarnasm: error: Unable to open nosuch.asm: No such file or directory\n");
  // No banner before it.
  EXPECT_EQ(host.console, "");
  // In the json form the problem is a record without a place.
  MemoryHost inJson = MakeHost();
  // No -q is given, yet standard error must parse as json from its first character to its last.
  EXPECT_EQ(RunAssembler({"--diagnostics=json", "nosuch.asm"}, inJson), kExitFailure);
  const json doc = json::parse(inJson.errors);
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["message"], "Unable to open nosuch.asm");
  EXPECT_EQ(doc[0]["reason"], "No such file or directory");
  // The file is null even though the message names nosuch.asm: the name is part of the text, not a
  // place in a source.
  EXPECT_EQ(doc[0]["file"], nullptr);
}

}  // namespace
}  // namespace zarn::test
