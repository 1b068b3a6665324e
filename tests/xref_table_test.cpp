// The cross-reference table: order, value and definition fields, references with
// continuation lines, the 127-reference limit, the page-fit rule, the release.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/assembly.h"
#include "listing/cross_reference.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

// Checks the text PrintCrossReference writes to the listing file and the state it leaves behind.
// Symbols and their reference entries are linked by hand into the symbol table, the table is
// printed, and the file is closed before its text is read back from the in-memory host and
// compared as a whole. The symbols must all be in place before the print, because it leaves only
// the registers in the table. The page number and line count are checked too, since the printer
// shares them with the rest of the listing.
const std::string kHeading = "LABEL    VALUE   DEFN   REFERENCES";

// Gives the three lines that open a page: the form feed and banner, the title with the page
// number, and a blank line. The line counts expected below start from this 3.
std::string PageHeader(const std::string& page) {
  std::string title = kHeading;
  // The heading is 34 characters, so 16 blanks pad it to the 50 of the title field; without them
  // PAGE would stand too far left.
  title.resize(50, ' ');
  return "\fXR          ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005    10:52:00  12-21-26\n" + title +
         "               PAGE " + page + "\n\n";
}

class CrossReferenceTest : public ::testing::Test {
 protected:
  MemoryHost host = MakeHost();
  // Built from `host`, so it must stay declared after it: members are constructed in declaration
  // order and destroyed in reverse.
  Assembly as{host};
  SectionRecord* data = nullptr;
  SectionRecord* common = nullptr;

  void SetUp() override {
    as.pass = 2;
    as.listing.file = host.Create("T.LST", NulName::kNullDevice);
    ASSERT_NE(as.listing.file, nullptr);
    as.module.moduleName = MakeName8("XR");
    as.module.optionFlags[kOptX] = true;
    ReadRunClock(as.host, as.module);
    as.listing.pageNumber = 1;  // the module's statements took page 1
    as.listing.pageLineCount = 20;
    InitSymbolTable(as.symbols);
    AddSection(SectionKind::kProgram, "");
    data = AddSection(SectionKind::kData, "");
    common = AddSection(SectionKind::kCommon, "$BLANK");
  }

  SectionRecord* AddSection(SectionKind kind, const char* name) {
    // The qualifier is needed: inside the class the plain name finds the member, which hides the
    // namespace function.
    return test::AddSection(as, kind, name);
  }

  SymbolEntry* AddSymbol(const std::string& name, SymbolKind kind) {
    return test::AddSymbol(as, name, kind);
  }

  // The mark printed after the value follows from the last two arguments: blank for absolute, an
  // apostrophe for relocatable with a null section, a double quote for the data section, a plus
  // sign for common.
  SymbolEntry* Defined(const std::string& name, std::uint16_t value, SectionRecord* section,
                       bool absolute) {
    SymbolEntry* e = AddSymbol(name, SymbolKind::kDefined);
    e->value = value;
    e->isAbsolute = absolute;
    e->section = section;
    return e;
  }

  /// Records an occurrence, newer than every one recorded before on `e`.
  void Occurs(SymbolEntry* e, char prefix, int line, bool definition = false) {
    auto r = std::make_unique<ReferenceEntry>();
    r->linePrefix = prefix;
    r->lineNumber = line;
    r->isDefinition = definition;
    // Entries are pushed at the front, so the list runs from newest to oldest while the listing
    // prints oldest first.
    r->next = e->references;
    e->references = r.get();
    // The list links are raw pointers; ownership goes to the symbol table. Moving the unique_ptr
    // doesn't move the entry, so the links stay valid.
    as.symbols.ownedRefs.push_back(std::move(r));
  }

  std::string Listed() {
    EXPECT_TRUE(as.listing.file->Close());
    return host.files["T.LST"];
  }

  // Walks every hash chain, since a symbol left behind could be in any of them.
  bool OnlyRegistersLeft() const {
    for (const SymbolEntry* head : as.symbols.heads) {
      for (const SymbolEntry* e = head; e; e = e->link) {
        if (e->kind != SymbolKind::kRegister) return false;
      }
    }
    return true;
  }
};

// With nothing to list, not even a page header may appear, and the title, page number and line
// count must stay as they were.
TEST_F(CrossReferenceTest, OnlyRegistersPrintsNothing) {
  std::memcpy(as.listing.pageTitle, "MINE", 4);
  PrintCrossReference(as.listing, as.module, as.symbols);
  EXPECT_EQ(Listed(), "");
  EXPECT_EQ(as.listing.pageNumber, 1);
  EXPECT_EQ(as.listing.pageLineCount, 20);
  EXPECT_EQ(std::string(as.listing.pageTitle, 4), "MINE");
  EXPECT_TRUE(OnlyRegistersLeft());
}

TEST_F(CrossReferenceTest, SymbolsInNameOrderWithTheirFields) {
  SymbolEntry* abc = Defined("ABC", 0x1234, nullptr, true);
  Occurs(abc, ' ', 3, true);
  Occurs(abc, ' ', 5);
  Occurs(abc, ' ', 7);
  // The line field has four digits, so only the last four are printed: 12345 comes out as 2345.
  Occurs(abc, ' ', 12345);
  SymbolEntry* ab = Defined("AB", 0x0010, nullptr, false);
  Occurs(ab, 'A', 2, true);
  // Nine references fill one line exactly; the ten given to AC below push the last onto a
  // continuation line.
  for (int line = 10; line <= 18; ++line) Occurs(ab, ' ', line);
  SymbolEntry* ac = Defined("AC", 0x0002, data, false);
  Occurs(ac, ' ', 4, true);
  for (int line = 20; line <= 29; ++line) Occurs(ac, ' ', line);
  SymbolEntry* cnt = Defined("CNT", 0x0004, common, false);
  Occurs(cnt, 'B', 1, true);
  Defined("COM", 0, nullptr, true);
  SymbolEntry* dup = Defined("DUP", 0x0008, nullptr, false);
  Occurs(dup, ' ', 6, true);
  Occurs(dup, ' ', 8);
  Occurs(dup, ' ', 11, true);  // defined a second time
  Occurs(dup, ' ', 12);
  SymbolEntry* ext = AddSymbol("EXT", SymbolKind::kExternal);
  Occurs(ext, ' ', 1, true);
  SymbolEntry* sext = AddSymbol("SEXT", SymbolKind::kExternal);
  sext->isSecondary = true;
  Occurs(sext, ' ', 2, true);
  SymbolEntry* unk = AddSymbol("UNK", SymbolKind::kUndefined);
  Occurs(unk, ' ', 30);
  Occurs(unk, ' ', 31);
  Defined("ZA", 0, nullptr, true);
  // Added after ZA but listed before it, as digits sort ahead of letters.
  Defined("Z9", 0, nullptr, true);

  PrintCrossReference(as.listing, as.module, as.symbols);
  // The table starts on page 2 although page 1 has taken only 20 lines. Name, value and definition
  // take 6, 8 and 9 columns, hence the 23 blanks that open a continuation line.
  EXPECT_TRUE(SameText(PageHeader("0002") +
                           // name   value      definition  references
                           "AB    "
                           "   0010'"
                           "  A0002  "
                           "  0010  0011  0012  0013  0014  0015  0016  0017  0018\n"
                           "ABC   "
                           "   1234 "
                           "   0003  "
                           "  0005  0007  2345\n"
                           "AC    "
                           "   0002\""
                           "   0004  "
                           "  0020  0021  0022  0023  0024  0025  0026  0027  0028\n"
                           "                       "
                           "  0029\n"
                           "CNT   "
                           "   0004+"
                           "  B0001  "
                           "\n"
                           "COM   "
                           "   0000 "
                           "         "
                           "\n"
                           "DUP   "
                           "   0008'"
                           "   0006  "
                           "  0008  0012\n"
                           "EXT   "
                           "    REF "
                           "   0001  "
                           "\n"
                           "SEXT  "
                           "   SREF "
                           "   0002  "
                           "\n"
                           "UNK   "
                           "   UNDF "
                           "         "
                           "  0030  0031\n"
                           "Z9    "
                           "   0000 "
                           "         "
                           "\n"
                           "ZA    "
                           "   0000 "
                           "         "
                           "\n",
                       Listed()));
  // Three header lines plus twelve for eleven symbols, AC taking two.
  EXPECT_EQ(as.listing.pageLineCount, 3 + 12);
  EXPECT_EQ(std::string(as.listing.pageTitle, 50), kHeading + std::string(16, ' '));
  EXPECT_TRUE(OnlyRegistersLeft());
}

TEST_F(CrossReferenceTest, OnlyTheMostRecent127ReferencesArePrinted) {
  SymbolEntry* many = AddSymbol("MANY", SymbolKind::kUndefined);
  for (int line = 1; line <= 130; ++line) Occurs(many, 'A', line);
  PrintCrossReference(as.listing, as.module, as.symbols);

  std::string expected = PageHeader("0002") + "MANY  " + "   UNDF " + "         ";
  for (int line = 4; line <= 130; ++line) {
    if (line > 4 && (line - 4) % 9 == 0) expected += "\n" + std::string(23, ' ');
    char ref[16];
    std::snprintf(ref, sizeof ref, " A%04d", line);
    expected += ref;
  }
  expected += "\n";
  EXPECT_TRUE(SameText(expected, Listed()));
  EXPECT_EQ(as.listing.pageLineCount, 3 + 15);
}

TEST_F(CrossReferenceTest, SymbolStartsANewPageWhenItsLinesDoNotFit) {
  struct Case {
    const char* name;
    int fillers;     // one-line symbols before T1
    int references;  // of T1
    bool newPage;
  };
  // A page holds 60 lines, 3 of them header. After 56 fillers 59 are used, so a one-line T1 fits
  // and a two-line T1 doesn't; after 57 the page is full and even a T1 without references moves
  // on.
  const Case cases[] = {
      {"nine references fit on the last line", 56, 9, false},
      {"ten references need two lines", 56, 10, true},
      {"no references after a full page", 57, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own host and assembly, as printing empties the symbol table and advances
    // the page state.
    MemoryHost h = MakeHost();
    Assembly a(h);
    a.listing.file = h.Create("P.LST", NulName::kNullDevice);
    a.module.moduleName = MakeName8("XR");
    ReadRunClock(a.host, a.module);
    a.listing.pageNumber = 1;
    InitSymbolTable(a.symbols);
    std::string expected = PageHeader("0002");
    for (int i = 0; i < c.fillers; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "S%02d", i);
      SymbolEntry* e = NewSymbol(a.symbols, MakeName6(name));  // owned, Undefined
      const int hash = HashName(e->name);
      e->link = a.symbols.heads[hash];
      a.symbols.heads[hash] = e;
      expected += std::string(name) + "      UNDF          \n";
    }
    SymbolEntry* t1 = NewSymbol(a.symbols, MakeName6("T1"));
    t1->link = a.symbols.heads[HashName(t1->name)];
    a.symbols.heads[HashName(t1->name)] = t1;
    for (int line = 1; line <= c.references; ++line) {
      auto r = std::make_unique<ReferenceEntry>();
      r->lineNumber = line;
      r->next = t1->references;
      t1->references = r.get();
      a.symbols.ownedRefs.push_back(std::move(r));
    }
    // The header comes before the whole entry: a symbol that doesn't fit moves entirely, rather
    // than being split between pages.
    if (c.newPage) expected += PageHeader("0003");
    expected += "T1       UNDF          ";
    for (int line = 1; line <= c.references; ++line) {
      if (line == 10) expected += "\n" + std::string(23, ' ');
      char ref[16];
      std::snprintf(ref, sizeof ref, "  %04d", line);
      expected += ref;
    }
    expected += "\n";
    PrintCrossReference(a.listing, a.module, a.symbols);
    ASSERT_TRUE(a.listing.file->Close());
    EXPECT_TRUE(SameText(expected, h.files["P.LST"]));
  }
}

}  // namespace
}  // namespace zarn::test
