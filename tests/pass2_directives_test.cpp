// Pass-2 directive behaviour, one small assembly per case: what the listing shows for
// the statement (object columns and diagnostics) and what reaches the object module.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/listing_probe.h"

namespace zarn::test {
namespace {

// One source can appear in several cases, each looking at a different statement. That is how a
// fault and its effect on the next statement are checked together.
struct StatementCase {
  std::string source;  // the whole source; END is added
  std::string line;    // the statement looked at
  std::string location;
  // The bytes or words as listed, with a relocation mark behind a word: ' for program, " for data,
  // + for common. For EQU the same column holds the value of the symbol.
  std::string object;
  std::vector<std::string> diagnostics;
};

void CheckAll(const std::vector<StatementCase>& cases) {
  for (const auto& c : cases) {
    // The location goes over as a bare pointer into the case, which is valid because `cases`
    // outlives the call.
    ExpectStatement(c.source, c.line, {c.object, c.diagnostics, c.location.c_str()});
  }
}

/// The object fields of the module's records, checksums and columns 73-80 removed.
std::string ObjectFields(const std::string& object) {
  // Records are joined without a separator, so an expected string reads on across record
  // boundaries.
  std::string fields;
  for (const std::string& line : Lines(object)) {
    if (line.empty() || line[0] == ':') continue;
    // Columns 73-80 must go first, or their text would be taken for the end of the record in the
    // search below.
    std::string body = line.substr(0, 72);
    // A record closes with 7, four checksum digits and one final character, so the 7 stands five
    // places before the last non-blank. Starting the backward search there keeps a 7 among the
    // checksum digits from being taken for the tag. If no 7 is found, `end` is npos and the whole
    // body is kept.
    const auto end = body.rfind('7', body.find_last_not_of(' ') - 5);
    fields += body.substr(0, end);
  }
  return fields;
}

// A size must be known in pass 1, absolute and not negative, and the block may not run past >FFFF:
// >FFF0 + 16 is >10000, one too far. Text after a blank is a remark, so `2 X` reserves two bytes
// without a diagnostic, while a character directly behind the size draws the warning.
TEST(Pass2Reserve, SizesThatCannotBeUsed) {
  CheckAll({
      {"       BSS  SIZE\nSIZE   EQU  4\nZ      NOP\n",
       "       BSS  SIZE",
       "0000",
       "",
       {"INVALID EXPRESSION"}},
      {"       BSS  -1\nZ      NOP\n", "       BSS  -1", "0000", "", {"INVALID EXPRESSION"}},
      {"L      NOP\n       BES  L\n", "       BES  L", "0001", "", {"INVALID EXPRESSION"}},
      {"       AORG >FFF0\n       BSS  16\n", "       BSS  16", "FFF0", "", {"INVALID EXPRESSION"}},
      {"       BSS  2 X\nZ      DATA Z\n", "Z      DATA Z", "0002", "0002'", {}},
      {"       BSS  2)\n", "       BSS  2)", "0000", "", {"WARNING - TRAILING OPERAND(S)"}},
  });
}

TEST(Pass2Reserve, ZeroReservesNothingAndKeepsTheHeldByte) {
  const Outputs out = AssembleSource("       BYTE 1\n       BSS  0\n       BYTE 2\n       END\n");
  // Both bytes leave as the single word B0102. Had BSS 0 flushed the held byte, 01 would stand
  // alone as *01. K0002 is the length of the program section.
  EXPECT_EQ("K0002NO$IDT  A0000B0102", ObjectFields(out.object));
}

// A section end that does not match the open section draws a warning naming the directive that
// would have matched. In the program section the location simply runs on, 0001 before and after
// DEND. PEND in absolute code is an error, yet it still returns to the program section, so Z lands
// at 0000 and not at >101.
TEST(Pass2Sections, EndDirectivesCheckTheOpenSection) {
  CheckAll({
      {"       NOP\n       DEND\nZ      NOP\n",
       "       DEND",
       "0001",
       "",
       {"WARNING - 'PEND' ASSUMED"}},
      {"       NOP\n       DEND\nZ      NOP\n", "Z      NOP", "0001", "00", {}},
      {"       DSEG\n       CEND\n", "       CEND", "0000", "", {"WARNING - 'DEND' ASSUMED"}},
      {"       CSEG\n       DEND\n", "       DEND", "0000", "", {"WARNING - 'CEND' ASSUMED"}},
      {"       AORG >100\n       NOP\n       PEND\nZ      NOP\n",
       "       PEND",
       "0101",
       "",
       {"INVALID ABSOLUTE CODE DIRECTIVE"}},
      {"       AORG >100\n       NOP\n       PEND\nZ      NOP\n", "Z      NOP", "0000", "00", {}},
      // A label on a section end takes the location in the section being ended.
      {"       DSEG\n       BYTE 1\nE      DEND\n       DATA E\n",
       "       DATA E",
       "0000",
       "0001\"",
       {}},
      {"       CSEG 'C1'\n       BYTE 1,2\nE      CEND\n       DATA E\n",
       "       DATA E",
       "0000",
       "0002+",
       {}},
      // A label on PSEG gets the location in the program section.
      {"       NOP\n       DSEG\n       BYTE 1,2\nP      PSEG\n       DATA P\n",
       "       DATA P",
       "0001",
       "0001'",
       {}},
  });
}

// A name has to be quoted. The unquoted ABC is not consumed as an operand, so it is reported a
// second time as trailing text.
TEST(Pass2Sections, CommonNames) {
  CheckAll({
      {"       CSEG\n       DATA $\n", "       DATA $", "0000", "0000+", {}},
      {"       CSEG ABC\n",
       "       CSEG ABC",
       "0000",
       "",
       {"STRING REQUIRED", "WARNING - TRAILING OPERAND(S)"}},
      {"       CSEG 'ABC'X\n", "       CSEG 'ABC'X", "0000", "", {"WARNING - TRAILING OPERAND(S)"}},
  });
  // No operand selects the blank common, the same one as the name $BLANK.
  const Outputs out = AssembleSource(
      "       CSEG\n       BYTE 1\n       CSEG '$BLANK'\n       BYTE 2\n       END\n");
  // A single M field of length 0002 shows that both CSEGs share one common, the second going on at
  // offset 1. Each P field gives an offset and the common's number. The second CSEG ends the held
  // byte, so 01 and 02 go out separately instead of as one word.
  EXPECT_EQ("K0000NO$IDT  M0002$BLANK0001P00000001*01P00010001*02", ObjectFields(out.object));
}

// Values from -128 to 255 fit. An absolute value outside that range becomes 00, not its low byte:
// 300 is >12C but lists 00. A relocatable value does keep its low byte, so L+>105 with L at 0
// lists 05. An empty item still takes one byte, which keeps later locations in step with pass 1.
TEST(Pass2Data, ByteValues) {
  CheckAll({
      {"       BYTE 1,,3\n", "       BYTE 1,,3", "0000", "01 00 03", {"OPERAND MISSING"}},
      {"       BYTE 300\n", "       BYTE 300", "0000", "00", {"WARNING - BYTE VALUE TRUNCATED"}},
      {"       BYTE -128,255,-1\n", "       BYTE -128,255,-1", "0000", "80 FF FF", {}},
      {"       BYTE -129\n", "       BYTE -129", "0000", "00", {"WARNING - BYTE VALUE TRUNCATED"}},
      {"L      BYTE L+>105\n", "L      BYTE L+>105", "0000", "05", {"ABSOLUTE VALUE REQUIRED"}},
      {"       BYTE 1,\n", "       BYTE 1,", "0000", "01 00", {"OPERAND MISSING"}},
      {"       BYTE\n", "       BYTE", "0000", "00", {"OPERAND MISSING"}},
      {"       BYTE 'A',>7F\n", "       BYTE 'A',>7F", "0000", "41 7F", {}},
      {"       BYTE 1)\n", "       BYTE 1)", "0000", "01", {"SYNTAX ERROR"}},
  });
}

TEST(Pass2Data, ByteTakesAnyNumberOfValues) {
  std::string operand = "0";
  std::string expected = "00";
  // The loop adds 34 values to the first 0, 35 in all. Taking i % 10 keeps each value to one
  // digit, so operand and expected text grow in step.
  for (int i = 1; i < 35; ++i) {
    const char digit = static_cast<char>('0' + i % 10);
    operand += ',';
    operand += digit;
    expected += " 0";
    expected += digit;
  }
  const std::string line = "       BYTE " + operand;
  const Outputs out = AssembleSource(line + "\nZ      DATA Z\n       END\n");
  EXPECT_EQ(expected, StatementIn(out.listing, line).object);
  const Listed after = StatementIn(out.listing, "Z      DATA Z");
  // >23 is 35, one byte for each value.
  EXPECT_EQ("0023", after.location);
  // Had the passes counted different sizes, the label Z would carry the operand conflict here.
  EXPECT_TRUE(after.diagnostics.empty());
}

// Unlike BYTE, an out-of-range word keeps its low 16 bits: 65536 lists 0000 and -32769 lists 7FFF.
// For an external only the added constant is listed, so EXT+2 shows 0002.
TEST(Pass2Data, DataWords) {
  CheckAll({
      {"       DATA 1,,>FFFF\n",
       "       DATA 1,,>FFFF",
       "0000",
       "0001 0000 FFFF",
       {"OPERAND MISSING"}},
      {"       DATA 65535+1\n", "       DATA 65535+1", "0000", "0000", {"VALUE TRUNCATED"}},
      {"       DATA -32768\n", "       DATA -32768", "0000", "8000", {}},
      {"       DATA -32769\n", "       DATA -32769", "0000", "7FFF", {"VALUE TRUNCATED"}},
      {"       REF  EXT\n       DATA EXT+2\n", "       DATA EXT+2", "0000", "0002", {}},
      // No alignment: a word may start at an odd location.
      {"       BYTE 1\n       DATA $\n", "       DATA $", "0001", "0001'", {}},
  });
  const Outputs out =
      AssembleSource("       REF  EXT\n       BYTE 1\n       DATA EXT+2,$\n       END\n");
  // The byte at 0 goes out alone as *01 because the word after it starts at the odd location 1. E
  // carries the external's number 0000 and the constant 0002. C0001 shows that $ is the location
  // where the statement starts, not that of its second word. K0005 is one byte plus two words.
  EXPECT_EQ("K0005NO$IDT  40000EXT   A0000*01E00000002C0001", ObjectFields(out.object));
}

// A doubled quote stands for one quote character, >27. A minus sign negates the last character
// only: B is >42 and becomes >BE, while A stays >41. A null string is merely warned about and
// emits nothing.
TEST(Pass2Data, TextStrings) {
  CheckAll({
      {"       TEXT 'AB''D'\n", "       TEXT 'AB''D'", "", "41 42 27 44", {}},
      {"       TEXT -'AB'\n", "       TEXT -'AB'", "", "41 BE", {}},
      {"       TEXT ''\n", "       TEXT ''", "", "", {"WARNING - NULL STRING DEFINED"}},
      {"       TEXT -''\n", "       TEXT -''", "", "", {"WARNING - NULL STRING DEFINED"}},
      {"       TEXT 'A  B'\n", "       TEXT 'A  B'", "", "41 20 20 42", {}},
      {"       TEXT 'AB'C\n", "       TEXT 'AB'C", "", "41 42", {"WARNING - TRAILING OPERAND(S)"}},
      {"       TEXT ABC\n", "       TEXT ABC", "", "", {"STRING REQUIRED"}},
      {"       TEXT\n", "       TEXT", "", "", {"OPEN QUOTE MISSING"}},
      {"       TEXT -\n", "       TEXT -", "", "", {"OPEN QUOTE MISSING"}},
  });
}

TEST(Pass2Data, TextLimits) {
  // The string may end with the line: columns 78 to 115 hold A, B and 36 blanks.
  const std::string open = "       TEXT" + std::string(65, ' ') + "'AB";
  const Outputs out = AssembleSource(open + "\nZ      DATA Z\n       END\n");
  const Listed text = StatementIn(out.listing, open);
  EXPECT_EQ(std::vector<std::string>{"CLOSE QUOTE MISSING"}, text.diagnostics);
  std::string expected = "41 42";
  for (int i = 0; i < 36; ++i) expected += " 20";
  EXPECT_EQ(expected, text.object);
  const Listed afterOpen = StatementIn(out.listing, "Z      DATA Z");
  // >26 is 38, the two letters and 36 blanks, and the missing diagnostic on Z shows that pass 1
  // counted the same.
  EXPECT_EQ("0026", afterOpen.location);
  EXPECT_TRUE(afterOpen.diagnostics.empty());

  // The 53rd character is taken and reading stops there; pass 1 counted 54.
  const std::string long54 = "       TEXT '" + std::string(54, 'X') + "'";
  const Outputs out54 = AssembleSource(long54 + "\nZ      DATA Z\n       END\n");
  const Listed text54 = StatementIn(out54.listing, long54);
  // The second message comes from the 54th X and the closing quote, which are left unread behind
  // the string.
  EXPECT_EQ(
      (std::vector<std::string>{"STRING EXCEEDS LEGAL LIMITS", "WARNING - TRAILING OPERAND(S)"}),
      text54.diagnostics);
  std::string x53 = "58";
  for (int i = 1; i < 53; ++i) x53 += " 58";
  EXPECT_EQ(x53, text54.object);
  const Listed after = StatementIn(out54.listing, "Z      DATA Z");
  // The listing follows pass 2: >35 is 53, the bytes really emitted, whereas pass 1 had put Z at
  // >36. The conflict is therefore reported on Z and not on the TEXT line.
  EXPECT_EQ("0035", after.location);
  EXPECT_EQ(std::vector<std::string>{"PASS1/PASS2 OPERAND CONFLICT"}, after.diagnostics);
}

// The value is listed even when the statement is faulty. A forward reference is rejected although
// pass 2 knows LATER by then. In the MOVD case pass 1 counts four bytes for the @ operand and pass
// 2 emits three, so H is 0003 here but was 4 in pass 1. R7 is already a register name and cannot
// be equated.
TEST(Pass2Directives, EquatedValues) {
  CheckAll({
      {"SIZE   EQU  16\n", "SIZE   EQU  16", "", "0010", {}},
      {"       EQU  16\n", "       EQU  16", "", "0000", {"LABEL REQUIRED"}},
      {"F      EQU\n", "F      EQU", "", "0000", {"OPERAND MISSING"}},
      {"F      EQU  LATER\nLATER  NOP\n", "F      EQU  LATER", "", "0000'", {"INVALID EXPRESSION"}},
      {"       REF  EXT\nE      EQU  EXT\n", "E      EQU  EXT", "", "0000", {"INVALID EXPRESSION"}},
      {"V      EQU  65535+1\n", "V      EQU  65535+1", "", "0000", {"VALUE TRUNCATED"}},
      {"N      EQU  -1\n", "N      EQU  -1", "", "FFFF", {}},
      {"T      EQU  16)\n", "T      EQU  16)", "", "0010", {"WARNING - TRAILING OPERAND(S)"}},
      {"       MOVD @>10,R5\nH      EQU  $\n",
       "H      EQU  $",
       "",
       "0003'",
       {"PASS1/PASS2 OPERAND CONFLICT"}},
      {"R7     EQU  7\n", "R7     EQU  7", "", "0007", {"INVALID EXPRESSION"}},
  });
}

// DEF may name a label defined further down, but not an external. A name declared by LOAD needs no
// definition. LOAD keeps the location column, which DEF, REF and SREF leave blank.
TEST(Pass2Directives, SymbolLists) {
  CheckAll({
      {"       DEF  NOSUCH\n", "       DEF  NOSUCH", "", "", {"UNDEFINED SYMBOL"}},
      {"       DEF  L\nL      NOP\n", "       DEF  L", "", "", {}},
      {"       REF  EXT\n       DEF  EXT\n",
       "       DEF  EXT",
       "",
       "",
       {"SYMBOL USED IN BOTH REF AND DEF"}},
      {"       DEF  5\n",
       "       DEF  5",
       "",
       "",
       {"SYMBOL REQUIRED", "WARNING - TRAILING OPERAND(S)"}},
      {"L      NOP\n       REF  L\n", "       REF  L", "", "", {"SYMBOL USED IN BOTH REF AND DEF"}},
      {"       SREF X1,X2\n", "       SREF X1,X2", "", "", {}},
      {"       LOAD X)Y\n",
       "       LOAD X)Y",
       "0000",
       "",
       {"COMMA MISSING", "WARNING - TRAILING OPERAND(S)"}},
      {"       LOAD P1,P2\n", "       LOAD P1,P2", "0000", "", {}},
  });
}

// A symbol that is no option and an operand that is no symbol get different messages. An empty
// item is reported once and the list is read on.
TEST(Pass2Directives, OptionLetters) {
  CheckAll({
      {"       OPTION Q\n", "       OPTION Q", "", "", {"INVALID OPTION"}},
      {"       OPTION 5\n",
       "       OPTION 5",
       "",
       "",
       {"SYMBOL REQUIRED", "WARNING - TRAILING OPERAND(S)"}},
      {"       OPTION B,,DATA\n", "       OPTION B,,DATA", "", "", {"SYMBOL REQUIRED"}},
      {"       OPTION FULL,SYM\n", "       OPTION FULL,SYM", "", "", {}},
  });
}

// A TITL without diagnostics is not listed at all, so these cases need a fault for their line to
// be found.
TEST(Pass2Directives, QuotedNames) {
  CheckAll({
      {"       IDT  'NAME'X\n", "       IDT  'NAME'X", "", "", {"WARNING - TRAILING OPERAND(S)"}},
      // TITL keeps the location column of a directive line.
      {"       TITL 'T'X\n", "       TITL 'T'X", "0000", "", {"WARNING - TRAILING OPERAND(S)"}},
      {"       TITL T\n", "       TITL T", "0000", "", {"OPEN QUOTE MISSING"}},
  });
}

TEST(Pass2Directives, EndAndItsEntryPoint) {
  const auto entry = [](const std::string& source) {
    return ObjectFields(AssembleSource(source).object);
  };
  // The entry point follows the last byte, *00: tag 2 with the program-relative address 0000.
  EXPECT_EQ("K0001NO$IDT  A0000*0020000", entry("L      NOP\n       END  L\n"));
  // An absolute entry point takes tag 1, here with the address 0100.
  EXPECT_EQ("K0000NO$IDT  10100", entry("S      EQU  >100\n       END  S\n"));
  // A rejected entry symbol gets the same message whether it is undefined, external, a register or
  // in a data or common section. A number is not read as an entry point and only draws the
  // trailing warning.
  CheckAll({
      {"       DSEG\nD      BYTE 1\n       DEND\n       END  D\n",
       "       END  D",
       "",
       "",
       {"INVALID RELOCATION TYPE"}},
      {"       END  NOSUCH\n", "       END  NOSUCH", "", "", {"INVALID RELOCATION TYPE"}},
      // Only absolute and program-relative entry points are written.
      {"       REF  X\n       END  X\n", "       END  X", "", "", {"INVALID RELOCATION TYPE"}},
      {"       CSEG 'COM'\nC      BYTE 1\n       CEND\n       END  C\n",
       "       END  C",
       "",
       "",
       {"INVALID RELOCATION TYPE"}},
      {"       CSEG\nC      BYTE 1\n       CEND\n       END  C\n",
       "       END  C",
       "",
       "",
       {"INVALID RELOCATION TYPE"}},
      {"       END  A\n", "       END  A", "", "", {"INVALID RELOCATION TYPE"}},
      {"       END  5\n", "       END  5", "", "", {"WARNING - TRAILING OPERAND(S)"}},
  });
}

// A register name used as a label is refused like an external one. The statement is still
// assembled, so its byte is emitted and later locations hold. A line with only a label lists its
// location and no object.
TEST(Pass2Labels, ChecksAgainstPass1) {
  CheckAll({
      {"L      NOP\nL      NOP\n", "L      NOP", "0000", "00", {}},
      {"       REF  EXT\nEXT    NOP\n",
       "EXT    NOP",
       "0000",
       "00",
       {"SYMBOL USED IN BOTH REF AND DEF"}},
      {"R5     NOP\n", "R5     NOP", "0000", "00", {"SYMBOL USED IN BOTH REF AND DEF"}},
      // A label whose value moved still gets its line, and an unknown mnemonic both.
      {"       MOVD @>10,R5\nL      FOO\n",
       "L      FOO",
       "",
       "",
       {"PASS1/PASS2 OPERAND CONFLICT", "INVALID OPCODE"}},
      {"       $IF  1\n", "       $IF  1", "", "", {"INVALID OPCODE"}},
      {"       NOP\nHERE\n       DATA HERE\n", "HERE", "0001", "", {}},
  });
  // Both statements read alike, and the case above matches the one at 0000, which has no
  // diagnostic. Counting over the whole listing shows that the duplicate is reported exactly once.
  const Outputs out = AssembleSource("L      NOP\nL      NOP\n       END\n");
  const auto lines = Lines(out.listing);
  int duplicates = 0;
  // Each comparison adds 0 or 1, so the sum is the number of lines with the message.
  for (const auto& l : lines) duplicates += l.find("DUPLICATE DEFINITION") != std::string::npos;
  EXPECT_EQ(1, duplicates) << out.listing;
}

// EVEN depends on two things, whether the counter is odd and whether a byte waits for its partner.
// In the second case >0102 fills a word, 03 goes out alone because DATA starts at >103, and the
// word 0004 leaves the counter at >105 with nothing held. EVEN then moves it to >106, hence the
// new address field 90106 before 05.
TEST(Pass2Even, HeldBytesAndTheCounterStayTogether) {
  const auto fields = [](const std::string& source) {
    return ObjectFields(AssembleSource(source + "       END\n").object);
  };
  // Odd counter, byte held: a zero byte completes the word.
  EXPECT_EQ("K0003NO$IDT  A0000B0100*02", fields("       BYTE 1\n       EVEN\n       BYTE 2\n"));
  // Odd counter, nothing held: nothing written, a new load address follows.
  EXPECT_EQ("K0000NO$IDT  90100B0102*03B000490106*05",
            fields("       AORG >100\n       BYTE 1,2,3\n       DATA 4\n       EVEN\n"
                   "       BYTE 5\n"));
  // Even counter, byte held (code begun at an odd address): the byte goes out alone.
  EXPECT_EQ("K0000NO$IDT  90101*01*02",
            fields("       AORG >101\n       BYTE 1\n       EVEN\n       BYTE 2\n"));
  // A label on EVEN takes the location after the alignment, 0002 and not 0001.
  CheckAll({{"       BYTE 1\nE      EVEN\n       DATA E\n", "       DATA E", "0002", "0002'", {}}});
}

}  // namespace
}  // namespace zarn::test
