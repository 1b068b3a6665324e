// Listing pages and lines: the header, statement lines by kind, relocation marks,
// diagnostic lines with their console echo, the last-error chain, page breaks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/assembly.h"
#include "listing/listing.h"
#include "services/text.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

// Drives the listing code directly, without assembling a source: a test fills in the fields of an
// assembly that describe one statement, calls the listing functions and compares the finished
// text. The fixture sets up the listing file, the run clock and three sections; its helpers set
// the source line and queue diagnostics, and closing the file comes last. Page position is shared
// state that each listed line moves on, so the order of calls decides where headers fall. The last
// tests cover number fields and the clock on their own.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The first page has no form feed, so the constant has none; later pages put one in front. Time
// and date are those of the test host's clock.
const std::string kHeader1 =
    "PROG        ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005    10:52:00  12-21-26\n";

// Ends with an empty line, so together with the first header line a page starts with three lines.
// This is the 3 in the line counts below.
std::string Header2(const std::string& title, const std::string& page) {
  return Padded(title, 50) + "               PAGE " + page + "\n\n";
}

// The host is declared before the assembly because members are initialised in that order and the
// assembly is built on the host.
class ListingTest : public ::testing::Test {
 protected:
  MemoryHost host = MakeHost();
  Assembly as{host};
  SectionRecord* program = nullptr;
  SectionRecord* data = nullptr;
  SectionRecord* common = nullptr;

  void SetUp() override {
    as.pass = 2;
    as.diag.recordingOn = true;
    // The file must be open before the first line is listed; the assertion after it ends the setup
    // if it is not.
    as.listing.file = host.Create("T.LST", NulName::kNullDevice);
    ASSERT_NE(as.listing.file, nullptr);
    as.module.moduleName = MakeName8("PROG");
    // Fills the date and time that the page header prints.
    ReadRunClock(as.host, as.module);
    program = AddSection(SectionKind::kProgram, "");
    data = AddSection(SectionKind::kData, "");
    common = AddSection(SectionKind::kCommon, "$BLANK");
    as.loc.currentSection = program;
  }

  SectionRecord* AddSection(SectionKind kind, const char* name) {
    // The qualification is needed: inside the class, the plain name finds this member, which takes
    // no assembly.
    return test::AddSection(as, kind, name);
  }

  void SetSource(const std::string& text) {
    // The text starts at index 1 and the rest of the buffer is blanks, so nothing of a longer
    // earlier line remains. Text beyond 115 characters is cut.
    std::memset(as.scan.lineBuffer, ' ', sizeof as.scan.lineBuffer);
    std::memcpy(as.scan.lineBuffer + 1, text.data(), std::min<size_t>(text.size(), 115));
  }

  // Describes the current statement but lists nothing; the ListLine call that follows reads these
  // fields.
  void Statement(char prefix, int number, int location, const std::string& text) {
    as.line.linePrefix = prefix;
    as.line.lineNumber = number;
    as.loc.locationCounter = static_cast<std::uint16_t>(location);
    SetSource(text);
  }

  void Diagnose(std::initializer_list<DiagnosticCode> codes) {
    // Appends to the queue at the current count. ListDiagnostics empties the queue, so codes
    // belong to one statement as long as it is called before the next.
    for (DiagnosticCode c : codes) as.diag.diagnosticList[as.diag.diagnosticCount++] = c;
  }

  // Closes the file before reading it, so it comes after the last line of a test has been listed.
  std::string Listed() {
    EXPECT_TRUE(as.listing.file->Close());
    return host.files["T.LST"];
  }
};

TEST_F(ListingTest, StatementLinesOfEveryKind) {
  // Four characters without a terminator are enough, because the title is a field of 50 blanks to
  // begin with.
  std::memcpy(as.listing.pageTitle, "DEMO", 4);
  Statement(' ', 3, 0, "       MOV  %5,A");
  ListLine(as, true, LineColumns::kByte, ExprResult{0x22, true, RelocKind::kAbsolute, 0});
  as.loc.locationCounter = 1;
  // With false, the line shows location and byte but no line number or source text, as for the
  // second byte of an instruction. The location is moved by hand beforehand.
  ListLine(as, false, LineColumns::kByte, ExprResult{0x05, true, RelocKind::kAbsolute, 0});
  Statement(' ', 4, 0x10, "       DATA LABEL");
  ListLine(as, true, LineColumns::kWord,
           ExprResult{0x1234, true, RelocKind::kRelocatable, program->id});
  Statement(' ', 5, 0x10, "SIZE   EQU  16");
  ListLine(as, true, LineColumns::kValue, ExprResult{16, true, RelocKind::kAbsolute, 0});
  Statement('A', 1, 0x20, "BUF    BSS  4");
  ListLine(as, true, LineColumns::kLocation, ExprResult{});
  Statement(' ', 7, 0x20, "* comment");
  ListLine(as, true, LineColumns::kBlank, ExprResult{});
  // A source line of blanks and tabs loses them all, while the number and location columns stay at
  // full width.
  Statement(' ', 8, 0x22, " \t  \t");
  ListLine(as, true, LineColumns::kLocation, ExprResult{});
  // The line number keeps its last four digits, so 12345 prints as 2345. The value -2 shows as the
  // 16-bit word FFFE, and the blanks and tab after D are dropped.
  Statement(' ', 12345, 0xABCD, "       DATA D\t ");
  ListLine(as, true, LineColumns::kWord, ExprResult{-2, true, RelocKind::kRelocatable, data->id});

  EXPECT_TRUE(SameText(kHeader1 + Header2("DEMO", "0001") +
                           " 0003 0000   22         MOV  %5,A\n"
                           "      0001   05  \n"
                           " 0004 0010 1234'        DATA LABEL\n"
                           " 0005      0010  SIZE   EQU  16\n"
                           "A0001 0020       BUF    BSS  4\n"
                           " 0007            * comment\n"
                           " 0008 0022       \n"
                           " 2345 ABCD FFFE\"        DATA D\n",
                       Listed()));
  EXPECT_EQ(as.listing.pageLineCount, 3 + 8);
  EXPECT_EQ(host.console, "");  // lines without diagnostics are not echoed
}

TEST_F(ListingTest, WordColumnShowsTheRelocationMark) {
  struct Case {
    const char* name;
    LineColumns kind;
    ExprResult value;
    std::string columns;  // columns 6 to 17
  };
  // The last number of a value is a section id. 2, 3 and 4 are the program, data and common
  // sections that the loop below adds in that order, and they bring the marks ', " and +. An
  // external word has no mark, and 0x10102 shows its low 16 bits, 0102.
  const Case cases[] = {
      {"absolute word",
       LineColumns::kWord,
       {0x0ABC, true, RelocKind::kAbsolute, 1},
       " 0040 0ABC  "},
      {"external word",
       LineColumns::kWord,
       {0x0003, true, RelocKind::kExternal, 0},
       " 0040 0003  "},
      {"program-relative word",
       LineColumns::kWord,
       {0x0100, true, RelocKind::kRelocatable, 2},
       " 0040 0100' "},
      {"data-relative value",
       LineColumns::kValue,
       {0x0101, true, RelocKind::kRelocatable, 3},
       "      0101\" "},
      {"common-relative value",
       LineColumns::kValue,
       {0x10102, true, RelocKind::kRelocatable, 4},
       "      0102+ "},
      {"byte shows its low 8 bits",
       LineColumns::kByte,
       {0x1FF, true, RelocKind::kAbsolute, 0},
       " 0040   FF  "},
      {"location only",
       LineColumns::kLocation,
       {0x1234, true, RelocKind::kAbsolute, 0},
       " 0040       "},
      {"nothing", LineColumns::kBlank, {0x1234, true, RelocKind::kRelocatable, 2}, "            "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost h = MakeHost();
    // A new assembly for each case restarts the section ids, on which the table relies.
    Assembly a(h);
    a.listing.file = h.Create("K.LST", NulName::kNullDevice);
    a.listing.pageLineCount = 10;  // no header
    for (SectionKind kind : {SectionKind::kProgram, SectionKind::kData, SectionKind::kCommon}) {
      auto s = std::make_unique<SectionRecord>();
      s->kind = kind;
      s->id = a.loc.nextSectionId++;
      // The list takes ownership, so the record must be complete before it is moved in.
      a.loc.sectionList.push_back(std::move(s));
    }
    a.loc.locationCounter = 0x40;
    ListLine(a, false, c.kind, c.value);
    ASSERT_TRUE(a.listing.file->Close());
    // The five blanks stand where the prefix and line number would be.
    EXPECT_EQ(h.files["K.LST"], "     " + c.columns + "\n");
  }
}

TEST_F(ListingTest, DiagnosticsGoToListingAndConsoleWithTheLastErrorChain) {
  Statement(' ', 12, 4, "       NOP  X");
  Diagnose({DiagnosticCode::kTrailingOperands});
  ListLine(as, true, LineColumns::kLocation, ExprResult{});
  ListDiagnostics(as);
  EXPECT_EQ(as.diag.diagnosticCount, 0);

  Statement('A', 20, 6, "L      LDA  @Q");
  // Two diagnostics on one statement give two message lines but a single LAST ERROR line after
  // them.
  Diagnose({DiagnosticCode::kInvalidExpression, DiagnosticCode::kTrailingOperands});
  ListLine(as, true, LineColumns::kLocation, ExprResult{});
  ListDiagnostics(as);

  Statement(' ', 3, 9, "       XYZ");
  Diagnose({DiagnosticCode::kInvalidOpcode});
  ListLine(as, true, LineColumns::kLocation, ExprResult{});
  ListDiagnostics(as);

  const std::string trailing = " *********  WARNING - TRAILING OPERAND(S)   \n";
  const std::string invalidExpr = " *********  INVALID EXPRESSION              \n";
  const std::string invalidOp = " *********  INVALID OPCODE                  \n";
  EXPECT_TRUE(SameText(kHeader1 + Header2("", "0001") + " 0012 0004              NOP  X\n" +
                           trailing + "A0020 0006       L      LDA  @Q\n" + invalidExpr + trailing +
                           "LAST ERROR AT  0012\n"
                           " 0003 0009              XYZ\n" +
                           invalidOp + "LAST ERROR AT A0020\n",
                       Listed()));
  // The console gets the statement and its messages, without page headers, locations, the prefix
  // letter or the LAST ERROR lines.
  EXPECT_TRUE(SameText("            12    " + Padded("       NOP  X", 115) + "\n" + trailing +
                           "            20    " + Padded("L      LDA  @Q", 115) + "\n" +
                           invalidExpr + trailing + "             3    " +
                           Padded("       XYZ", 115) + "\n" + invalidOp,
                       host.console));
  EXPECT_EQ(as.listing.warningCount, 2);
  EXPECT_EQ(as.listing.errorCount, 2);
  EXPECT_EQ(as.listing.runErrorCount, 2);
  EXPECT_EQ(as.listing.lastErrorLine, 3);
  EXPECT_EQ(as.listing.lastErrorPrefix, ' ');
  // Nine lines follow the header: three statements, four messages and two LAST ERROR lines.
  EXPECT_EQ(as.listing.pageLineCount, 3 + 9);
}

TEST_F(ListingTest, PagesHoldFiftySevenCountedLinesAfterTheHeader) {
  for (int n = 1; n <= 57; ++n) {
    Statement(' ', n, 0, "");
    ListLine(as, true, LineColumns::kBlank, ExprResult{});
  }
  // Three header lines and 57 statements fill the page to 60. The break waits for the next line,
  // so a full page is not followed by an empty one.
  EXPECT_EQ(as.listing.pageLineCount, 60);
  Statement(' ', 58, 0, "");
  ListLine(as, true, LineColumns::kBlank, ExprResult{});
  // The next module begins a page of its own, still numbered on.
  as.module.moduleName = MakeName8("SECOND");
  // A count past the page limit makes the next line open a new page. The page number is left alone
  // and goes on to 3.
  as.listing.pageLineCount = 100;
  Statement(' ', 1, 0, "");
  ListLine(as, true, LineColumns::kBlank, ExprResult{});

  std::string expected = kHeader1 + Header2("", "0001");
  for (int n = 1; n <= 57; ++n) {
    char line[40];
    std::snprintf(line, sizeof line, " %04d            \n", n);
    expected += line;
  }
  expected += "\f" + kHeader1 + Header2("", "0002") + " 0058            \n";
  expected += "\fSECOND      ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005    10:52:00  12-21-26\n" +
              Header2("", "0003") + " 0001            \n";
  EXPECT_TRUE(SameText(expected, Listed()));
  EXPECT_EQ(as.listing.pageNumber, 3);
}

TEST_F(ListingTest, DiagnosticAfterTheSixtiethLineStartsTheNextPage) {
  as.listing.pageNumber = 4;
  as.listing.pageLineCount = 59;
  Statement(' ', 9, 0, "       NOP  X");
  Diagnose({DiagnosticCode::kTrailingOperands});
  ListLine(as, true, LineColumns::kBlank, ExprResult{});
  ListDiagnostics(as);
  EXPECT_TRUE(SameText(" 0009                   NOP  X\n\f" + kHeader1 + Header2("", "0005") +
                           " *********  WARNING - TRAILING OPERAND(S)   \n",
                       Listed()));
  // Three header lines and the message.
  EXPECT_EQ(as.listing.pageLineCount, 4);
}

TEST(ListingFields, DecimalAndHexColumns) {
  struct Case {
    int value;
    int digits;  // 0: AppendDecimal4
    std::string text;
  };
  // The hex field is five characters wide with the digits at the right: two digits of 0x3C5 give
  // three blanks and C5, and -1 in four digits gives FFFF.
  const Case cases[] = {
      {0, 0, "0000"},        {7, 0, "0007"},       {117, 0, "0117"},  {12345, 0, "2345"},
      {0x1234, 4, " 1234"},  {0x1234, 2, "   34"}, {0xA, 4, " 000A"}, {-1, 4, " FFFF"},
      {0x1ABCD, 4, " ABCD"}, {0x3C5, 2, "   C5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The leading mark shows that AppendDecimal4 adds to the text and does not replace it.
    std::string out = "<";
    if (c.digits == 0) {
      AppendDecimal4(out, c.value);
    } else {
      char field[5];
      // The returned pointer is just past the field, where a caller can put the next column. No
      // terminator is written, so the length is given when the field is copied.
      EXPECT_EQ(PutHexColumn(field, c.value, c.digits), field + 5);
      out.append(field, 5);
    }
    EXPECT_EQ(out, "<" + c.text);
  }
}

TEST(ListingClock, DateAndTimeHaveTwoDigitFields) {
  MemoryHost h;
  h.clock = std::tm{};
  // std::tm counts years from 1900 and months from 0, so 101 and 0 must come out as 01 and 01. All
  // values are below ten in their last two digits, which tests the leading zeros.
  h.clock.tm_year = 2001 - 1900;
  h.clock.tm_mon = 0;
  h.clock.tm_mday = 2;
  h.clock.tm_hour = 3;
  h.clock.tm_min = 4;
  h.clock.tm_sec = 5;
  Assembly a(h);
  ReadRunClock(a.host, a.module);
  // Month, day, year. The fields are eight characters without a terminator, hence the explicit
  // length.
  EXPECT_EQ(std::string(a.module.runDate, 8), "01-02-01");
  EXPECT_EQ(std::string(a.module.runTime, 8), "03:04:05");
  EXPECT_EQ(std::string(a.listing.pageTitle, 50), std::string(50, ' '));
}

}  // namespace
}  // namespace zarn::test
