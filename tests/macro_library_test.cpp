// Macro libraries: MLIB operands and paths, the directory file hiding mnemonics and
// macros, loading a macro from its file, and a whole run with two libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "source/scanner.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "tables/mnemonics.h"

namespace zarn {
namespace {

class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest() : host(test::MakeHost()), as(host) {
    InitSymbolTable(as.symbols);
    BuildMnemonicRows(as.mnemonics);
    as.pass = 2;
    as.diag.recordingOn = true;
    ResetMacroStore(as.macros, as.pass);
  }

  /// Reads a statement into lineBuffer and parses its head.
  void Statement(const std::string& line) {
    LoadLine(as.scan, line);
    NextChar(as.scan);
    ParseStatementHead(as.scan, as.diag);
  }

  /// An MLIB statement: its head, then the scanner on the first operand character.
  void Mlib(const std::string& operand) {
    Statement("       MLIB   " + operand);
    NextToken(as.scan, as.diag);
    MlibDirective(as);
  }

  /// Defines a macro in the source, as a $MACRO ... $END block does.
  void DefineMacro(const std::string& name) {
    Statement(name + " $MACRO");
    MacroEntry* m = BeginDefinition(as.macros, MakeName6(name));
    StoreDefinitionLine(as, m);
    Statement("       $END");
    StoreDefinitionLine(as, m);
    EndDefinition(as.macros);
  }

  std::vector<int> Diagnostics() const { return test::RecordedCodes(as.diag); }

  std::string PathOf(const LibraryEntry& e) const { return std::string(e.path, e.length); }

  MemoryHost host;
  Assembly as;
};

TEST_F(LibraryTest, PathRules) {
  struct Case {
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {"MACLIB/PR", true},
      {"lib/pr", true},
      {"A", true},
      {"ABCDEFGH", true},
      {"ABCDEFGH/ABCDEFGH", true},
      {"A.B/C-D", true},
      {"A/B/C/D/E/F/G/H", true},
      {"MACLIB/", false},  // a letter must follow every "/"
      {"A//B", false},
      {"A/1B", false},
      {"1LIB", false},
      {"/LIB", false},
      {"ABCDEFGHI", false},  // a component of 9 characters
      {"A/ABCDEFGHI", false},
      {"A/B/C/D/E/F/G/H/I", false},  // 9 components
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    as.diag.diagnosticCount = 0;
    LibraryEntry entry;
    std::memset(entry.path, ' ', sizeof entry.path);
    std::memcpy(entry.path, c.path.data(), c.path.size());
    EXPECT_EQ(c.accepted, CheckLibraryPath(as.diag, entry));
    if (c.accepted) {
      EXPECT_EQ(static_cast<int>(c.path.size()), entry.length);
      EXPECT_TRUE(Diagnostics().empty());
    } else {
      EXPECT_EQ(std::vector<int>{62}, Diagnostics());
    }
  }
}

TEST_F(LibraryTest, MlibOperands) {
  const std::string sixty = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEF";
  ASSERT_EQ(60u, sixty.size());
  struct Case {
    std::string operand;
    std::vector<int> diags;
    std::string path;  // of the library added, empty when none
  };
  const Case cases[] = {
      {"'MACLIB/PR'", {}, "MACLIB/PR"},
      {"'MACLIB/PR'   comment", {}, "MACLIB/PR"},
      {"'MACLIB/PR", {40}, "MACLIB/PR"},  // ended by the blank that pads the line
      {"MACLIB/PR", {40}, ""},
      {"", {40}, ""},
      {"'MACLIB/PR'X", {5}, ""},
      {"'MACLIB/PR',", {5}, ""},
      {"'MAC LIB'", {40, 5}, ""},  // a blank ends the path in both passes
      {"'MACLIB/ '", {40, 5}, ""},
      {"'MACLIB/'", {62}, ""},
      {"'9LIB'", {62}, ""},
      {"'" + sixty + "'", {}, sixty},
      {"'" + sixty + "X'", {5}, ""},  // the 61st character is passed over
      {"'" + sixty + "X' ", {5}, ""},
      {"'" + sixty + "XY", {5}, ""},
      {"'" + sixty + "X", {}, sixty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    as.diag.diagnosticCount = 0;
    ClearLibraryList(as.macros);
    Mlib(c.operand);
    EXPECT_EQ(c.diags, Diagnostics());
    if (c.path.empty()) {
      EXPECT_TRUE(as.macros.libraryList.empty());
    } else {
      ASSERT_EQ(1u, as.macros.libraryList.size());
      EXPECT_EQ(c.path, PathOf(as.macros.libraryList.front()));
    }
  }
}

TEST_F(LibraryTest, DirectoryHidesMnemonicsAndMacros) {
  DefineMacro("SHOW");
  DefineMacro("KEEP");
  host.files["MACLIB/PRMLIST"] = "ADD   extra text\nEVEN\nSHOW\nNOSUCH\nSHOWIT\n";
  Mlib("'MACLIB/PR'");
  EXPECT_TRUE(Diagnostics().empty());
  EXPECT_TRUE(as.macros.opcodesRedefined);
  EXPECT_TRUE(as.macros.macrosRedefined);
  EXPECT_EQ(nullptr, FindMnemonicRow(as.mnemonics, MakeName6("ADD")));
  EXPECT_EQ(nullptr, FindMnemonicRow(as.mnemonics, MakeName6("EVEN")));
  EXPECT_NE(nullptr, FindMnemonicRow(as.mnemonics, MakeName6("MOV")));
  EXPECT_EQ(nullptr, FindMacro(as.macros, MakeName6("SHOW")));
  EXPECT_NE(nullptr, FindMacro(as.macros, MakeName6("KEEP")));

  // Only a macro: the opcode notice stays off.
  DefineMacro("KEEP");
  host.files["LIB2/MLIST"] = "KEEP\n";
  Mlib("'LIB2/'");  // rejected: nothing is read, the notices are cleared
  EXPECT_FALSE(as.macros.opcodesRedefined || as.macros.macrosRedefined);
  as.diag.diagnosticCount = 0;
  host.files["LIB2/XMLIST"] = "KEEP\nADD\n";
  Mlib("'LIB2/X'");
  EXPECT_FALSE(as.macros.opcodesRedefined) << "ADD was hidden already";
  EXPECT_TRUE(as.macros.macrosRedefined);
  ASSERT_EQ(2u, as.macros.libraryList.size());
  EXPECT_EQ("LIB2/X", PathOf(as.macros.libraryList.front())) << "newest first";
}

// A hidden row keeps its place in the table with a blank name, so a blank line of a
// later directory finds it again when its chain is the one a blank name hashes to
// (RETI's is): the opcode notice comes on, ADD's line of the same kind does not.
TEST_F(LibraryTest, BlankDirectoryLineFindsARowHiddenOnItsChain) {
  struct Case {
    std::string hidden;
    bool noticeAfterBlankLine;
  };
  for (const Case& c : {Case{"RETI", true}, Case{"ADD", false}}) {
    SCOPED_TRACE(c.hidden);
    RebuildMnemonicTable(as.mnemonics);
    host.files["ONE/PRMLIST"] = c.hidden + "\n";
    Mlib("'ONE/PR'");
    EXPECT_TRUE(as.macros.opcodesRedefined);
    EXPECT_EQ(nullptr, FindMnemonicRow(as.mnemonics, MakeName6(c.hidden)));
    host.files["TWO/PRMLIST"] = "\n";
    Mlib("'TWO/PR'");
    EXPECT_EQ(c.noticeAfterBlankLine, as.macros.opcodesRedefined);
    EXPECT_NE(nullptr, FindMnemonicRow(as.mnemonics, MakeName6("MOV")));
  }
}

TEST_F(LibraryTest, MissingDirectoryHidesNothing) {
  Mlib("'NODIR/PR'");
  EXPECT_TRUE(Diagnostics().empty());
  EXPECT_FALSE(as.macros.opcodesRedefined || as.macros.macrosRedefined);
  EXPECT_EQ(1u, as.macros.libraryList.size());
}

TEST_F(LibraryTest, LoadRestoresTheCallingStatement) {
  host.files["LIB/PRSAVE"] =
      "* SAVE defines OTHER\n"
      "OTHER  $MACRO P,Q\n"
      "LOOP   BYTE   :P:\n"
      "       $END\n"
      "       NOT READ\n";
  Mlib("'LIB/PR'");
  Statement("LAB    SAVE   1,2");
  const std::string before(as.scan.lineBuffer, sizeof as.scan.lineBuffer);
  const int column = as.scan.column;
  as.diag.diagnosticCount = 0;
  RecordDiagnostic(as.diag, DiagnosticCode::kSymbolTruncated);

  MacroEntry* m = LoadLibraryMacro(as, MakeName6("SAVE"));
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(MakeName6("OTHER"), m->name);
  EXPECT_EQ(2, m->parameterCount);
  EXPECT_EQ(3, m->lineCount);
  EXPECT_EQ(m, FindMacro(as.macros, MakeName6("OTHER")));
  EXPECT_EQ(nullptr, FindMacro(as.macros, MakeName6("SAVE")));
  EXPECT_TRUE(Diagnostics().empty()) << "the call's diagnostics so far are discarded";
  EXPECT_EQ(before, std::string(as.scan.lineBuffer, sizeof as.scan.lineBuffer));
  EXPECT_EQ(column, as.scan.column);
  EXPECT_TRUE(as.scan.hasLabel);
  EXPECT_EQ(MakeName6("LAB"), as.scan.labelName);
  EXPECT_FALSE(as.scan.inMacroBody);

  // Each call of SAVE reads the file again and stores the definition again.
  const int records = as.macros.recordCounter;
  MacroEntry* again = LoadLibraryMacro(as, MakeName6("SAVE"));
  EXPECT_EQ(m, again);
  EXPECT_EQ(records + 3, as.macros.recordCounter);
}

TEST_F(LibraryTest, FilesThatHoldNoCompleteDefinition) {
  struct Case {
    std::string name;
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"JUNK", "* no macro here\n       NOP\n       $END\n", 60},
      {"NOLAB", "       $MACRO\n       NOP\n       $END\n", 60},
      {"EMPTY", "", 60},
      {"HALF", "HALF   $MACRO\n       BYTE   1\n", 61},
  };
  Mlib("'LIB/PR'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.files["LIB/PR" + c.name] = c.text;
    Statement("       " + c.name);
    as.diag.diagnosticCount = 0;
    RecordDiagnostic(as.diag, DiagnosticCode::kSymbolTruncated);
    EXPECT_EQ(nullptr, LoadLibraryMacro(as, MakeName6(c.name)));
    EXPECT_EQ(std::vector<int>{c.code}, Diagnostics());
    EXPECT_EQ(nullptr, FindMacro(as.macros, MakeName6(c.name)));
    EXPECT_FALSE(as.scan.inMacroBody);
  }
}

TEST_F(LibraryTest, NewestLibraryFirstAndMissingFiles) {
  EXPECT_EQ(nullptr, LoadLibraryMacro(as, MakeName6("SAVE"))) << "no library yet";
  host.files["OLD/PRSAVE"] = "OLDSAV $MACRO\n       $END\n";
  host.files["new/qqsave"] = "NEWSAV $MACRO\n       $END\n";
  host.files["OLD/PRONLY"] = "ONLY   $MACRO\n       $END\n";
  Mlib("'OLD/PR'");
  Mlib("'NEW/QQ'");  // found ignoring case
  Statement("       SAVE");
  MacroEntry* m = LoadLibraryMacro(as, MakeName6("SAVE"));
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(MakeName6("NEWSAV"), m->name);
  m = LoadLibraryMacro(as, MakeName6("ONLY"));
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(MakeName6("ONLY"), m->name);

  as.diag.diagnosticCount = 0;
  RecordDiagnostic(as.diag, DiagnosticCode::kSymbolTruncated);
  EXPECT_EQ(nullptr, LoadLibraryMacro(as, MakeName6("NONE")));
  EXPECT_EQ(std::vector<int>{3}, Diagnostics()) << "no file, no diagnostic";

  ClearLibraryList(as.macros);
  EXPECT_EQ(nullptr, LoadLibraryMacro(as, MakeName6("ONLY")));
}

TEST_F(LibraryTest, ALibraryNamedAgainIsSearchedOnceAndAnAbsentFileProbedOnce) {
  std::map<std::string, int> opened;
  host.beforeOpen = [&opened](MemoryHost&, const std::string& name) { ++opened[name]; };
  host.files["A/PRMLIST"] = "SHOW\n";
  host.files["B/QQSAVE"] = "SAVE   $MACRO\n       $END\n";
  DefineMacro("SHOW");
  Mlib("'A/PR'");
  EXPECT_TRUE(as.macros.macrosRedefined);
  Mlib("'B/QQ'");
  DefineMacro("SHOW");
  Mlib("'A/PR'");
  // Named again, the library still reads its directory and hides what it lists.
  EXPECT_TRUE(as.macros.macrosRedefined);
  EXPECT_EQ(nullptr, FindMacro(as.macros, MakeName6("SHOW")));
  EXPECT_EQ(opened["A/PRMLIST"], 2);
  ASSERT_EQ(as.macros.libraryList.size(), 2u);
  EXPECT_EQ(PathOf(as.macros.libraryList[0]), "A/PR");
  EXPECT_EQ(PathOf(as.macros.libraryList[1]), "B/QQ");

  Statement("       NONE");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(nullptr, LoadLibraryMacro(as, MakeName6("NONE")));
  EXPECT_EQ(opened["A/PRNONE"], 1);
  EXPECT_EQ(opened["B/QQNONE"], 1);
  // A member found is read at each call that does not leave it defined.
  for (int i = 0; i < 3; ++i) ASSERT_NE(nullptr, LoadLibraryMacro(as, MakeName6("SAVE")));
  EXPECT_EQ(opened["A/PRSAVE"], 1);
  EXPECT_EQ(opened["B/QQSAVE"], 3);
}

}  // namespace
}  // namespace zarn
