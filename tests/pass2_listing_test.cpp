// Whole listings of small sources, written out by hand: what pass 2 lists, with
// which location and object columns, numbering and pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace zarn::test {
namespace {

/// The three header lines of a page (form feed before every page but the first).
std::string Header(const std::string& module8, const std::string& title, const std::string& page,
                   bool formFeed) {
  // The form feed belongs to the first header line, with no newline of its own, so an expected
  // listing can be built by joining pages and lines directly.
  std::string h = formFeed ? "\f" : "";
  // `module8` is inserted as it stands, so the caller pads the name to eight characters ("ONE"
  // plus five blanks); a shorter string would shift the rest of the line.
  h += module8 + "    ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005    10:52:00  12-21-26\n";
  // The title field is 50 columns wide, followed by 15 fixed blanks: "DEMO" gets 46 + 15 = 61
  // blanks before PAGE. A title may have at most 50 characters, because the unsigned subtraction
  // would wrap around for a longer one. The second newline makes the empty third header line.
  h += title + std::string(50 - title.size(), ' ') + "               PAGE " + page + "\n\n";
  return h;
}

/// A statement line: prefix and number (5 columns), the location and object columns
/// 6 to 17 exactly as written, then the source text.
std::string L(const std::string& number, const std::string& columns, const std::string& source) {
  // These checks guard the hand-written expectation, not the assembler: a miscounted blank is
  // reported here instead of as a puzzling listing difference. They are EXPECT and not ASSERT
  // because a fatal gtest assertion cannot be used in a function that returns a value. The line is
  // built even when a check fails.
  EXPECT_EQ(5u, number.size());
  EXPECT_EQ(12u, columns.size()) << "[" << columns << "]";
  return number + columns + source + "\n";
}

// A diagnostic line as it follows its statement: a 12-column lead, then the text filled with
// blanks to 32 columns, 44 in all. The text must not exceed 32 characters, or the unsigned count
// of blanks wraps around. "WARNING - NULL STRING DEFINED" has 29 and gets 3 blanks.
std::string Diag(const std::string& text) {
  return " *********  " + text + std::string(32 - text.size(), ' ') + "\n";
}

// First page of a source that sets neither a module name with IDT nor a title before the first
// listed line: the default name NO$IDT, blank-filled to eight, and an empty title field.
const std::string kPage1 = Header("NO$IDT  ", "", "0001", false);

// What one run leaves behind, kept as plain text so that a test can compare the listing and search
// the object file and the console output.
struct Outputs {
  std::string listing;
  std::string object;
  std::string console;
};

// Runs the assembler once on an in-memory host. The files must include T.ASM, the main source that
// the command "T;" stands for; the others are there to be reached by COPY. Of the run result just
// the console text is passed on, so a test sees a failed run through its texts alone.
Outputs AssembleFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  MemoryHost host = MakeHost();
  for (const auto& [name, text] : files) host.files[name] = text;
  const RunResult r = Assemble(host, {"T;"});
  return {host.files["T.LST"], host.files["T.MPO"], r.console};
}

// BSS puts its label at the start of the reserved bytes, BES behind them, and the location column
// shows the label's value. L is 10 = >000A; the 4 bytes of L end at 14, and the 4 of M at 18 =
// >0012, which is listed for M instead of >000E.
TEST(Pass2Listing, ReservationsShowWhereTheirLabelsPoint) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       BSS  10\n"
                                      "L      BSS  4\n"
                                      "M      BES  4\n"
                                      "       NOP\n"
                                      "       DATA L,M\n"
                                      "       END\n"}});
  // A second DATA word goes on a line of its own, with blanks in place of the number and no source
  // text. The apostrophe marks a relocatable value.
  const std::string expected = kPage1 +                                         //
                               L(" 0001", " 0000       ", "       BSS  10") +   //
                               L(" 0002", " 000A       ", "L      BSS  4") +    //
                               L(" 0003", " 0012       ", "M      BES  4") +    //
                               L(" 0004", " 0012   00  ", "       NOP") +       //
                               L(" 0005", " 0013 000A' ", "       DATA L,M") +  //
                               "      0015 0012' \n" +                          //
                               L(" 0006", "            ", "       END") +       //
                               "NO ERRORS, NO WARNINGS\n";
  // The object text must begin with this record, hence position 0. K0017 is the module's size: the
  // last DATA word starts at >0015 and takes two bytes.
  EXPECT_TRUE(SameText(expected, out.listing));
  // One load address after the reservations; the held NOP goes out before DATA.
  EXPECT_EQ(0u, out.object.find("K0017NO$IDT  A0012*00C000AC00127")) << out.object;
}

// The options B, D and T shorten the listing of BYTE, DATA and TEXT but not the code: the
// locations still advance over the values left out. BYTE 1,2 fills 0 and 1, so DATA starts at 2;
// its two words take 4 bytes, so TEXT starts at 6.
TEST(Pass2Listing, OptionsListOnlyTheFirstValue) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       OPTION B,D,T\n"
                                      "       BYTE 1,2\n"
                                      "       DATA 3,4\n"
                                      "       TEXT 'AB'\n"
                                      "       TEXT ''\n"
                                      "       END\n"}});
  // An empty string emits nothing and shows no location, yet its warning is counted. With a
  // warning and no error the summary keeps the words NO ERRORS but gives the warnings as a number.
  const std::string expected = kPage1 +                                             //
                               L(" 0001", "            ", "       OPTION B,D,T") +  //
                               L(" 0002", " 0000   01  ", "       BYTE 1,2") +      //
                               L(" 0003", " 0002 0003  ", "       DATA 3,4") +      //
                               L(" 0004", " 0006   41  ", "       TEXT 'AB'") +     //
                               L(" 0005", "            ", "       TEXT ''") +       //
                               Diag("WARNING - NULL STRING DEFINED") +              //
                               L(" 0006", "            ", "       END") +           //
                               "NO ERRORS, 0001 WARNINGS\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

// The counterpart of the test before. TEXT differs from BYTE and DATA here: its statement line
// stays without location and object, and even the first character gets a line of its own. Under
// option T that first character stands on the statement line.
TEST(Pass2Listing, ValuesOnePerLineWithoutOptions) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       BYTE 1,2\n"
                                      "       DATA 3\n"
                                      "       TEXT 'AB'\n"
                                      "       END\n"}});
  // The lines without source text still fill all 17 columns in front of it, so their trailing
  // blanks are part of the expectation.
  const std::string expected = kPage1 +                                          //
                               L(" 0001", " 0000   01  ", "       BYTE 1,2") +   //
                               "      0001   02  \n" +                           //
                               L(" 0002", " 0002 0003  ", "       DATA 3") +     //
                               L(" 0003", "            ", "       TEXT 'AB'") +  //
                               "      0004   41  \n" +                           //
                               "      0005   42  \n" +                           //
                               L(" 0004", "            ", "       END") +        //
                               "NO ERRORS, NO WARNINGS\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

// A letter is used up per file opened and is not given back when the file ends: INC3 becomes C
// although A and B are closed by then. Each file numbers its lines from 1, and the including file
// resumes where it stopped (A0003 after B0001, 0003 after A0003). The location counter runs on
// through all of them.
TEST(Pass2Listing, CopyFilesCarryPrefixLettersInOrderOfInclusion) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       NOP\n"
                                      "       COPY INC1.ASM\n"
                                      "       NOP\n"
                                      "       COPY INC3.ASM\n"
                                      "       END\n"},
                                     {"INC1.ASM",
                                      "       BYTE 1\n"
                                      "       COPY INC2.ASM\n"
                                      "       BYTE 3\n"},
                                     {"INC2.ASM", "       BYTE 2\n"},
                                     {"INC3.ASM", "       BYTE 4\n"}});
  const std::string expected = kPage1 +                                              //
                               L(" 0001", " 0000   00  ", "       NOP") +            //
                               L(" 0002", "            ", "       COPY INC1.ASM") +  //
                               L("A0001", " 0001   01  ", "       BYTE 1") +         //
                               L("A0002", "            ", "       COPY INC2.ASM") +  //
                               L("B0001", " 0002   02  ", "       BYTE 2") +         //
                               L("A0003", " 0003   03  ", "       BYTE 3") +         //
                               L(" 0003", " 0004   00  ", "       NOP") +            //
                               L(" 0004", "            ", "       COPY INC3.ASM") +  //
                               L("C0001", " 0005   04  ", "       BYTE 4") +         //
                               L(" 0005", "            ", "       END") +            //
                               "NO ERRORS, NO WARNINGS\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

// The missing blank is an error, but INC.ASM is still opened and its line gets the letter A. The
// COPY line and its diagnostic must come out before the file's first line, with the number of the
// including source.
TEST(Pass2Listing, CopyWithDiagnosticIsListedUnderTheOuterNumbering) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       COPY,INC.ASM\n"
                                      "       COPY MISSING.ASM\n"
                                      "       NOP\n"
                                      "       END\n"},
                                     {"INC.ASM", "       BYTE 2\n"}});
  // From the second error on, a line after the diagnostic points back to the previous error, here
  // 0001. The first error has none. The summary names the last one, 0002.
  const std::string expected = kPage1 +                                                 //
                               L(" 0001", "            ", "       COPY,INC.ASM") +      //
                               Diag("BLANK MISSING") +                                  //
                               L("A0001", " 0000   02  ", "       BYTE 2") +            //
                               L(" 0002", "            ", "       COPY MISSING.ASM") +  //
                               Diag("COPY FILE OPEN ERROR") +                           //
                               "LAST ERROR AT  0001\n" +                                //
                               L(" 0003", " 0001   00  ", "       NOP") +               //
                               L(" 0004", "            ", "       END") +               //
                               "0002 ERRORS, 0000 WARNINGS, LAST ERROR AT  0002\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

// TITL, UNL, LIST and PAGE leave no line but keep their numbers, so the listing jumps from 0002 to
// 0007. The NOP between UNL and LIST is still assembled: it takes location 1, and the next NOP
// listed is at 2. The title is already in the header of page 1.
TEST(Pass2Listing, ListingControlLinesAreNeverListed) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       TITL 'DEMO'\n"
                                      "       NOP\n"
                                      "       UNL\n"
                                      "       NOP\n"
                                      "       LIST\n"
                                      "       PAGE\n"
                                      "       NOP\n"
                                      "       END\n"}});
  const std::string expected = Header("NO$IDT  ", "DEMO", "0001", false) +  //
                               L(" 0002", " 0000   00  ", "       NOP") +   //
                               Header("NO$IDT  ", "DEMO", "0002", true) +   //
                               L(" 0007", " 0002   00  ", "       NOP") +   //
                               L(" 0008", "            ", "       END") +   //
                               "NO ERRORS, NO WARNINGS\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

// LIST does not undo option N. The header and the summary still appear, and the unlisted NOP still
// moves INC to location 1.
TEST(Pass2Listing, OptionNListsOnlyFaultyStatements) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       OPTION N\n"
                                      "       LIST\n"
                                      "       NOP\n"
                                      "       INC  R300\n"
                                      "       END\n"}});
  // The register out of range is replaced by A, so the statement is the one-byte form B3 and not
  // the two-byte form for Rn.
  const std::string expected = kPage1 +                                          //
                               L(" 0004", " 0001   B3  ", "       INC  R300") +  //
                               Diag("INVALID REGISTER VALUE") +                  //
                               "0001 ERROR, 0000 WARNINGS, LAST ERROR AT  0004\n";
  EXPECT_TRUE(SameText(expected, out.listing));
  // The console shows the faulty statement too, with its number free of leading zeros and without
  // location or object. The source is blank-filled to 115 columns: 16 characters of text and 99
  // blanks.
  EXPECT_NE(std::string::npos,
            out.console.find("             4           INC  R300" + std::string(99, ' ') + "\n" +
                             Diag("INVALID REGISTER VALUE")))
      << out.console;
}

// Page numbers run on through the whole listing, while line numbers, locations and the module name
// start afresh. The second module has no END; the end of the source closes it, and it gets its own
// summary.
TEST(Pass2Listing, EachModuleStartsAPageAndNumbersFromOne) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       IDT  'ONE'\n"
                                      "       NOP\n"
                                      "       END\n"
                                      "       NOP\n"}});
  const std::string expected = Header("ONE     ", "", "0001", false) +            //
                               L(" 0001", "            ", "       IDT  'ONE'") +  //
                               L(" 0002", " 0000   00  ", "       NOP") +         //
                               L(" 0003", "            ", "       END") +         //
                               "NO ERRORS, NO WARNINGS\n" +                       //
                               Header("NO$IDT  ", "", "0002", true) +             //
                               L(" 0001", " 0000   00  ", "       NOP") +         //
                               "NO ERRORS, NO WARNINGS\n";
  EXPECT_TRUE(SameText(expected, out.listing));
  // Both modules go into the same object file. The first must open it; the second is searched for
  // at any position. Each is one byte long and loads at 0.
  EXPECT_EQ(0u, out.object.find("K0001ONE     A0000*007")) << out.object;
  EXPECT_NE(std::string::npos, out.object.find("K0001NO$IDT  A0000*007")) << out.object;
}

TEST(Pass2Listing, EndInsideACopyFileLeavesItOpenForTheNextModule) {
  // The next module starts inside the COPY file with its own numbering. When the file
  // ends the depth stays 0 and the numbering comes from entry 0, which still holds
  // the line of the COPY statement of the first module (2): the main source goes on
  // at 3.
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "       NOP\n"
                                      "       COPY INC.ASM\n"
                                      "       NOP\n"
                                      "       END\n"},
                                     {"INC.ASM",
                                      "       BYTE 1\n"
                                      "       END\n"
                                      "       BYTE 2\n"}});
  // The listing of the second module shows the rule: its first line comes from INC.ASM but carries
  // no letter and the number 0001, and the main source then continues with 0003, so 0002 does not
  // appear in this module. The location starts again at 0.
  const std::string expected = kPage1 +                                             //
                               L(" 0001", " 0000   00  ", "       NOP") +           //
                               L(" 0002", "            ", "       COPY INC.ASM") +  //
                               L("A0001", " 0001   01  ", "       BYTE 1") +        //
                               L("A0002", "            ", "       END") +           //
                               "NO ERRORS, NO WARNINGS\n" +                         //
                               Header("NO$IDT  ", "", "0002", true) +               //
                               L(" 0001", " 0000   02  ", "       BYTE 2") +        //
                               L(" 0003", " 0001   00  ", "       NOP") +           //
                               L(" 0004", "            ", "       END") +           //
                               "NO ERRORS, NO WARNINGS\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

// Body lines are listed at the definition without object code; the call then lists the expanded
// NOP with numbering of its own from 0001, after which the source goes on at 0006.
TEST(Pass2Listing, MacroDefinitionLinesAreListedAndSkippedOnesToo) {
  const Outputs out = AssembleFiles({{"T.ASM",
                                      "M      $MACRO\n"
                                      "* note\n"
                                      "       NOP\n"
                                      "       $END\n"
                                      "       M\n"
                                      "       $MACRO\n"
                                      "       NOP\n"
                                      "       $END\n"
                                      "       END\n"}});
  // A $MACRO without a label defines nothing, but its lines up to $END are still skipped: the NOP
  // at 0007 has no location or object, where an assembled one would show 0001 and 00. Just one
  // error is counted for the whole definition.
  const std::string expected = kPage1 +                                       //
                               L(" 0001", "            ", "M      $MACRO") +  //
                               L(" 0002", "            ", "* note") +         //
                               L(" 0003", "            ", "       NOP") +     //
                               L(" 0004", "            ", "       $END") +    //
                               L(" 0005", "            ", "       M") +       //
                               L(" 0001", " 0000   00  ", "       NOP") +     //
                               L(" 0006", "            ", "       $MACRO") +  //
                               Diag("NO LABEL SPECIFIED") +                   //
                               L(" 0007", "            ", "       NOP") +     //
                               L(" 0008", "            ", "       $END") +    //
                               L(" 0009", "            ", "       END") +     //
                               "0001 ERROR, 0000 WARNINGS, LAST ERROR AT  0006\n";
  EXPECT_TRUE(SameText(expected, out.listing));
}

}  // namespace
}  // namespace zarn::test
