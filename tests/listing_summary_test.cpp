// The end of a module: object trailer, undefined symbols on listing and console, the
// summary lines, the cross reference with option X and the release of the symbols.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/assembly.h"
#include "pass2/end_report.h"
#include "sections/object_writer.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

// The program name is the one ModuleEnd stores, and date and time are those ReadRunClock takes
// from its host, so a different clock in the host changes this text and the object trailer alike.
const std::string kHeader1 =
    "PROG        ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005    10:52:00  12-21-26\n";

// The title is padded, or cut, to 50 characters so that PAGE stands in the same column for every
// title. With the empty line after it, a page heading takes three lines in all.
std::string Header2(const std::string& title, const std::string& page) {
  std::string t = title;
  t.resize(50, ' ');
  return t + "               PAGE " + page + "\n\n";
}

/// An assembly at the end of a module's statement loop.
struct ModuleEnd {
  // Declared before the assembly, which is built from it: members are constructed in the order of
  // their declaration.
  MemoryHost host = MakeHost();
  Assembly as{host};

  // Brings the assembly to the point where EndModulePass2 can be called: pass 2, both output files
  // open, the symbol table initialised, the program section current and the module header written.
  ModuleEnd() {
    as.pass = 2;
    as.diag.recordingOn = true;
    as.listing.file = host.Create("T.LST", NulName::kNullDevice);
    as.object.file = host.Create("T.MPO", NulName::kNullDevice);
    as.module.moduleName = MakeName8("PROG");
    ReadRunClock(as.host, as.module);
    InitSymbolTable(as.symbols);
    auto program = std::make_unique<SectionRecord>();
    program->id = as.loc.nextSectionId++;
    // The plain pointer is taken before the move. The list then owns the record, whose address
    // stays the same, while the local pointer is left null.
    as.loc.currentSection = program.get();
    as.loc.sectionList.push_back(std::move(program));
    // Comes last because it is given the module name, the clock and the current section, all of
    // which must be set by then.
    WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  }

  SymbolEntry* AddSymbol(const char* name, SymbolKind kind) {
    // The qualifier is needed: inside the struct the plain name finds this member and not the
    // helper.
    return test::AddSymbol(as, name, kind);
  }

  // Closes the file before reading its text from the host, so it ends the listing and belongs
  // after EndModulePass2.
  std::string Listed() {
    EXPECT_TRUE(as.listing.file->Close());
    return host.files["T.LST"];
  }

  // Follows every hash chain to its end, so one symbol missed by the release is found wherever it
  // hangs.
  bool OnlyRegistersLeft() const {
    for (const SymbolEntry* head : as.symbols.heads) {
      for (const SymbolEntry* e = head; e; e = e->link) {
        if (e->kind != SymbolKind::kRegister) return false;
      }
    }
    return true;
  }
};

TEST(EndReport, SummaryLinesOnListingAndConsole) {
  struct Case {
    int errors, warnings;
    char lastPrefix;
    int lastLine;
    std::string listing, console;
  };
  const Case cases[] = {
      {0, 0, ' ', 0, "NO ERRORS, NO WARNINGS", "   0 Errors      0 Warnings"},
      {0, 3, ' ', 9, "NO ERRORS, 0003 WARNINGS", "   0 Errors      3 Warnings"},
      {0, 1, ' ', 9, "NO ERRORS, 0001 WARNINGS", "   0 Errors      1 Warning "},
      {2, 1, ' ', 117, "0002 ERRORS, 0001 WARNING, LAST ERROR AT  0117",
       "   2 Errors      1 Warning "},
      {1, 0, 'A', 4, "0001 ERROR, 0000 WARNINGS, LAST ERROR AT A0004",
       "   1 Error       0 Warnings"},
      {1, 1, 'C', 12, "0001 ERROR, 0001 WARNING, LAST ERROR AT C0012",
       "   1 Error       1 Warning "},
      {12345, 10000, ' ', 10001, "2345 ERRORS, 0000 WARNINGS, LAST ERROR AT  0001",
       "12345 Errors   10000 Warnings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    ModuleEnd m;
    // Well inside a page, so no page heading gets into the expected text.
    m.as.listing.pageLineCount = 10;
    m.as.listing.errorCount = c.errors;
    m.as.listing.warningCount = c.warnings;
    m.as.listing.lastErrorPrefix = c.lastPrefix;
    m.as.listing.lastErrorLine = c.lastLine;
    EndModulePass2(m.as);
    EXPECT_EQ(m.Listed(), c.listing + "\n");
    EXPECT_EQ(m.host.console, c.console + "\n");
  }
}

TEST(EndReport, ClosesTheObjectModule) {
  ModuleEnd m;
  WriteLoadAddress(m.as.object, m.as.loc);
  EmitCodeByte(m.as.object, 0x0A);  // held until the end
  m.as.listing.pageLineCount = 10;
  EndModulePass2(m.as);
  ASSERT_TRUE(m.as.object.file->Close());
  // The four digits after the 7 are the two's complement of the sum of the character codes up to
  // and including that 7: the sum is 0x0496, which gives FB6A. Any change to the record's text
  // changes them too.
  std::string first = "K0000PROG    A0000*0A7FB6AF";
  // The text fills 72 columns. The module name and the record number take the other eight, which
  // makes records of 80 characters.
  first.resize(72, ' ');
  std::string last = ":      PROG      12-21-26  10:52:00    XOLVEN  PC3.1 88.005";
  last.resize(72, ' ');
  EXPECT_TRUE(SameText(first + "PROG   1\n" + last + "PROG   2\n", m.host.files["T.MPO"]));
}

TEST(EndReport, UndefinedSymbolsInChainOrderThenRelease) {
  ModuleEnd m;
  // Chains: VAL 17, UND 18, PLAB and Q 20 (Q newer, so first); ABS 19 is defined.
  m.AddSymbol("VAL", SymbolKind::kUndefined);
  m.AddSymbol("UND", SymbolKind::kUndefined);
  m.AddSymbol("ABS", SymbolKind::kDefined);
  m.AddSymbol("PLAB", SymbolKind::kUndefined);
  m.AddSymbol("Q", SymbolKind::kUndefined);
  // An external symbol is not reported as undefined, yet it must go with the others when the
  // symbols are released.
  m.AddSymbol("EXT", SymbolKind::kExternal);
  m.as.listing.pageLineCount = 10;
  EndModulePass2(m.as);
  EXPECT_TRUE(
      SameText("\n\nTHE FOLLOWING SYMBOLS ARE UNDEFINED\n"
               "  VAL   \n  UND   \n  Q     \n  PLAB  \nNO ERRORS, NO WARNINGS\n",
               m.Listed()));
  EXPECT_EQ(m.host.console,
            "THE FOLLOWING SYMBOLS ARE UNDEFINED\n"
            "  VAL   \n  UND   \n  Q     \n  PLAB  \n   0 Errors      0 Warnings\n");
  EXPECT_EQ(m.as.listing.pageLineCount, 16);
  EXPECT_TRUE(m.OnlyRegistersLeft());
  // OnlyRegistersLeft would hold for an empty table as well. These two lines show that the
  // registers themselves survive the release.
  EXPECT_NE(m.as.symbols.heads[HashName(MakeName6("A"))], nullptr);
  EXPECT_NE(m.as.symbols.heads[HashName(MakeName6("B"))], nullptr);
}

TEST(EndReport, UndefinedListPageRules) {
  struct Case {
    const char* name;
    int lineCount;
    int symbols;  // undefined symbols C, D, E, ... (chains 6, 7, 8, ...)
    std::string listing;
  };
  const std::string heading = "THE FOLLOWING SYMBOLS ARE UNDEFINED\n";
  // The page is 0002 because each case starts with page number 1.
  const std::string newPage = "\f" + kHeader1 + Header2("", "0002");
  const Case cases[] = {
      {"fifty lines on the page: two empty lines", 50, 1,
       "\n\n" + heading + "  C     \nNO ERRORS, NO WARNINGS\n"},
      {"more than fifty: a new page", 51, 1,
       newPage + heading + "  C     \nNO ERRORS, NO WARNINGS\n"},
      {"the list continues on a new page after line 60", 48, 12,
       "\n\n" + heading +
           "  C     \n  D     \n  E     \n  F     \n  G     \n"
           "  H     \n  I     \n  J     \n  K     \n  L     \n" +
           newPage + "  M     \n  N     \nNO ERRORS, NO WARNINGS\n"},
      {"summary after a full page goes to a new page", 60, 0, newPage + "NO ERRORS, NO WARNINGS\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleEnd m;
    m.as.listing.pageNumber = 1;
    m.as.listing.pageLineCount = c.lineCount;
    for (int i = 0; i < c.symbols; ++i) {
      // Names start at C because A and B are registers already in the table. With twelve symbols
      // the last is N.
      const char name[2] = {static_cast<char>('C' + i), '\0'};
      m.AddSymbol(name, SymbolKind::kUndefined);
    }
    EndModulePass2(m.as);
    EXPECT_TRUE(SameText(c.listing, m.Listed()));
  }
}

TEST(EndReport, OptionXListsUndefinedThenPrintsTheCrossReference) {
  ModuleEnd m;
  m.as.module.optionFlags[kOptX] = true;
  m.as.listing.pageNumber = 1;
  m.as.listing.pageLineCount = 10;
  SymbolEntry* und = m.AddSymbol("UND", SymbolKind::kUndefined);
  // The table owns the entry. The plain pointer stays valid when the vector grows, since only the
  // owning pointers move.
  auto* ref = &*m.as.symbols.ownedRefs.emplace_back(std::make_unique<ReferenceEntry>());
  ref->lineNumber = 7;
  und->references = ref;
  EndModulePass2(m.as);
  EXPECT_TRUE(
      SameText("\n\nTHE FOLLOWING SYMBOLS ARE UNDEFINED\n  UND   \n"
               "NO ERRORS, NO WARNINGS\n\f" +
                   kHeader1 + Header2("LABEL    VALUE   DEFN   REFERENCES", "0002") +
                   "UND      UNDF            0007\n",
               m.Listed()));
  EXPECT_EQ(m.host.console,
            "THE FOLLOWING SYMBOLS ARE UNDEFINED\n  UND   \n   0 Errors      0 Warnings\n");
  // The cross reference is printed from the symbols, so their release has to come after it.
  EXPECT_TRUE(m.OnlyRegistersLeft());
}

}  // namespace
}  // namespace zarn::test
