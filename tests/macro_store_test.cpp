// The macro store: encoded body records, declarations, the field check of
// directive lines, and the table operations around a definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "services/records.h"
#include "source/scanner.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

/// A stored record as expected: `text` blank-padded to 115 columns and the filler.
std::string Rec(const std::string& text) {
  std::string r = text;
  // The resize cuts as well as pads, so an expected text longer than a record would lose its tail.
  r.resize(kRecordSize, ' ');
  return r;
}

/// `text` padded with blanks so that the next character lands in column `column`.
std::string PadTo(std::string text, int column) {
  // A column of 110 leaves 109 characters, so the next one appended is the 110th. Text already
  // longer than that is cut.
  text.resize(static_cast<size_t>(column - 1), ' ');
  return text;
}

/// An operand list without blanks of exactly `length` characters: AB,C,C,...
std::string Operands(size_t length) {
  // The first name settles the parity, because the loop adds two characters at a time: 104 starts
  // from AB and takes ,C 51 times, while an odd length starts from A. A length of 0 would still
  // give AB.
  std::string ops = length % 2 == 0 ? "AB" : "A";
  while (ops.size() < length) ops += ",C";
  return ops;
}

// Feeds source lines through the scanner into the macro store and keeps the codes recorded for
// each, so that a test can compare the diagnostics, the counts in the entry and the raw records of
// a definition.
class MacroStoreTest : public ::testing::Test {
 protected:
  // Declared ahead of `as`, which is constructed from it; members are initialised in declaration
  // order.
  MemoryHost host;
  Assembly as{host};
  // Null makes the next offered line open a definition. After Define it still points at the entry,
  // whose counts the tests then read.
  MacroEntry* entry = nullptr;
  std::vector<std::vector<int>> diags;  // codes recorded by each stored line

  void SetUp() override {
    as.pass = 2;
    as.diag.recordingOn = true;
    as.scan.inMacroBody = true;
    // In pass 2 this empties the table but leaves the records in place, so tests that define
    // macros in a loop also clear nlibRecords.
    ResetMacroStore(as.macros, as.pass);
  }

  /// Offers one line as the statement loop does: read, head parsed, stored.
  void Offer(const std::string& line) {
    LoadLine(as.scan, line);
    NextChar(as.scan);
    ParseStatementHead(as.scan, as.diag);
    // Codes from reading and head parsing are dropped here, so that diags holds just what opening
    // and storing the definition recorded.
    as.diag.diagnosticCount = 0;
    // The head parse has to come first, because the macro takes its name from the label found
    // there.
    if (entry == nullptr) entry = BeginDefinition(as.macros, as.scan.labelName);
    StoreDefinitionLine(as, entry);
    std::vector<int> codes = test::RecordedCodes(as.diag);
    diags.push_back(codes);
    as.diag.diagnosticCount = 0;
  }

  // Runs a whole definition, from the $MACRO line to $END. Codes are appended to diags without
  // clearing it, so after a second call the new lines follow those of the first.
  void Define(const std::vector<std::string>& lines) {
    entry = nullptr;
    for (const std::string& l : lines) Offer(l);
    EndDefinition(as.macros);
  }

  int Records() const { return static_cast<int>(as.macros.nlibRecords.size()); }
  // Record numbers start at 1, as in firstRecord, and n must lie between 1 and Records().
  std::string Record(int n) const {
    const BodyRecord& r = as.macros.nlibRecords[static_cast<size_t>(n - 1)];
    return std::string(r.data(), r.size());
  }
};

struct LineCase {
  const char* what;
  std::string header;  // the $MACRO line
  std::string line;    // the line under test, stored between header and $END
  bool stored;
  std::string expected;  // its record when stored
  std::vector<int> codes;
};

// A reference is stored as a mark and a byte of 0x80 plus the index of the name: A is 0x80 and B
// is 0x81. The mark is ~ for a name in colons and ` for a plain one. A qualifier becomes a byte
// after the period, as in B.V, stored as `\x81.\x82. A directive line gets ^ and a byte for its
// kind in front of its text.
TEST_F(MacroStoreTest, EncodesOneBodyLine) {
  const std::string m = "M1     $MACRO A,B";
  // The long lines sit right at the limits. " $VAR " is 6 characters, so 104 characters of
  // operands end in column 110. ABCDEF placed from column 110 ends in column 115 and is lost,
  // while from column 109 it ends in 114 and is kept.
  const std::vector<LineCase> cases = {
      {"colon reference", m, "       BYTE :A:", true, "       BYTE ~\x80", {}},
      {"plain names stay text", m, "       BYTE A,B", true, "       BYTE A,B", {}},
      {"qualified plain reference", m, "       BYTE B.V", true, "       BYTE `\x81.\x82", {}},
      {"qualified colon reference", m, " BYTE :B.L:,1", true, " BYTE ~\x81.\x83,1", {}},
      {"a blank run after a colon reference collapses",
       m,
       " TEXT :A:   X",
       true,
       " TEXT ~\x80 X",
       {}},
      {"blanks after a plain reference", m, " BYTE A.S   ,1", true, " BYTE `\x80.\x81   ,1", {}},
      {"unknown qualifier taken as S", m, " BYTE A.X", true, " BYTE `\x80.\x81", {48}},
      {"three-letter qualifier cut to SV", m, " BYTE A.SVX", true, " BYTE `\x80.\x86", {}},
      {"colons around an unknown name", m, " BYTE :C:", true, " BYTE :C:", {}},
      {"quoted text is not encoded", m, " TEXT ':A:'", true, " TEXT ':A:'", {}},
      {"bare name in $IF", m, " $IF A=1&B.V>2", true, "^\x84 $IF `\x80=1&`\x81.\x82>2", {}},
      {"$ASG value and target",
       m,
       "L $ASG :A: TO B.V",
       true,
       "^\x83L $ASG ~\x80 TO `\x81.\x82",
       {}},
      {"$ELSE copied", m, "  $ELSE   X", true, "^\x85  $ELSE   X", {}},
      {"$VAR without operands", m, " $VAR", false, "", {40}},
      {"$IF without operands", m, " $IF    ", false, "", {40}},
      {"$ASG with too few fields", m, " $ASG 1 TO", false, "", {40}},
      {"$ASG blanks inside quotes do not count",
       m,
       " $ASG 'X Y' TO A",
       true,
       "^\x83 $ASG 'X Y' TO `\x80",
       {}},
      {"$ASG ending inside quotes", m, " $ASG 'X TO A", false, "", {45}},
      {"$VAR reaching column 110", m, " $VAR " + Operands(104), false, "", {45}},
      {"$IF reaching column 110", m, " $IF  " + Operands(104), false, "", {45}},
      {"ordinary line reaching column 115 loses its last token",
       m,
       PadTo(" BYTE 1", 110) + "ABCDEF",
       true,
       " BYTE 1",
       {}},
      {"ordinary line ending in column 114 is whole",
       m,
       PadTo(" BYTE 1", 109) + "ABCDEF",
       true,
       PadTo(" BYTE 1", 109) + "ABCDEF",
       {}},
      {"directive columns 111 to 115 blanked",
       m,
       PadTo(" $ENDIF", 111) + "XYZ",
       true,
       "^\x86 $ENDIF",
       {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    diags.clear();
    // Records of the previous case would otherwise remain, since pass 2 writes over them from
    // number 1, and a refused line would still leave a count of 3 instead of 2.
    as.macros.nlibRecords.clear();
    ResetMacroStore(as.macros, as.pass);
    Define({c.header, c.line, "       $END"});
    // The header, the tested line and $END give one entry each, so diags[1] belongs to the tested
    // line. A wrong size ends the whole test before that index is used.
    ASSERT_EQ(diags.size(), 3u);
    EXPECT_EQ(diags[1], c.codes);
    if (c.stored) {
      ASSERT_EQ(Records(), 3);
      EXPECT_EQ(entry->lineCount, 3);
      EXPECT_EQ(Record(2), Rec(c.expected));
    } else {
      // A refused line takes no record and is not counted in lineCount; the header and $END
      // remain.
      ASSERT_EQ(Records(), 2);
      EXPECT_EQ(entry->lineCount, 2);
    }
  }
}

TEST_F(MacroStoreTest, EncodingPastColumn115AbandonsTheLine) {
  // Every bare name in a $IF grows from one character to two bytes.
  std::string operand = "A";
  while (operand.size() < 99) operand += "+A";
  // The operand is 99 characters with 50 names, so the source line ends in column 104, before the
  // limit of column 110. Encoding adds 50 bytes for the names alone, and the line no longer fits.
  Define({"M1 $MACRO A", " $IF " + operand, " $END"});
  EXPECT_EQ(diags[1], std::vector<int>{45});
  EXPECT_EQ(Records(), 2);
}

TEST_F(MacroStoreTest, DirectiveLineLayout) {
  Define({"M1     $MACRO A,B", "       $VAR   C", PadTo("       $END", 112) + "ZZ"});
  ASSERT_EQ(Records(), 3);
  // The two bytes in front push the source text to the right, so M1 starts at the third character
  // of the record.
  EXPECT_EQ(Record(1), Rec("^\x81M1     $MACRO A,B"));
  EXPECT_EQ(Record(2), Rec("^\x82       $VAR   C"));
  EXPECT_EQ(Record(3), Rec("^\x87       $END"));
  // The line buffer itself is blanked, so the listing shows it that way.
  EXPECT_EQ(std::string(as.scan.lineBuffer + 111, 5), "     ");
  EXPECT_EQ(entry->firstRecord, 1);
  EXPECT_EQ(entry->lineCount, 3);
}

TEST_F(MacroStoreTest, MacroLineTooLongIsStillStored) {
  // One long name reaching column 110 leaves no blank run after the operands.
  Define({"M1 $MACRO " + std::string(100, 'A'), " $END"});
  // A $VAR or $IF line of this length is refused, but the header keeps its record, and its single
  // name still counts as a parameter.
  EXPECT_EQ(diags[0], std::vector<int>{45});
  EXPECT_EQ(Records(), 2);
  EXPECT_EQ(entry->parameterCount, 1);
}

struct DeclarationCase {
  const char* what;
  std::vector<std::string> lines;  // a whole definition
  int parameterCount;
  int variableCount;
  std::string useLine;  // stored after the definition's lines, before $END
  std::string expected;
};

// An index is the position of a name in the order of declaration, over $MACRO and $VAR lines
// together. With A,B and then C,D, the name D is the fourth and gets 0x83. Names from a nested
// $MACRO raise both counts, those from $VAR only variableCount. A name that was not declared stays
// in the record as plain text.
TEST_F(MacroStoreTest, DeclarationsFixTheIndices) {
  const std::vector<DeclarationCase> cases = {
      {"a blank ends the operand list",
       {"M1 $MACRO A, B"},
       1,
       1,
       " BYTE :A:,:B:",
       " BYTE ~\x80,:B:"},
      {"no operands", {"M1 $MACRO"}, 0, 0, " BYTE :A:", " BYTE :A:"},
      {"$VAR names follow the parameters",
       {"M1 $MACRO A,B", " $VAR C,D"},
       2,
       4,
       " BYTE :D:,:A:",
       " BYTE ~\x83,~\x80"},
      {"a nested $MACRO declares into the enclosing macro",
       {"M1 $MACRO A", " $VAR C", " $MACRO E"},
       2,
       3,
       " BYTE :E:",
       " BYTE ~\x82"},
      {"other tokens in the list are ignored",
       {"M1 $MACRO A,5,'Q',B"},
       2,
       2,
       " BYTE :B:",
       " BYTE ~\x81"},
  };
  for (const DeclarationCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMacroStore(as.macros, as.pass);
    as.macros.nlibRecords.clear();
    diags.clear();
    std::vector<std::string> lines = c.lines;
    lines.push_back(c.useLine);
    lines.push_back(" $END");
    Define(lines);
    EXPECT_EQ(entry->parameterCount, c.parameterCount);
    EXPECT_EQ(entry->variableCount, c.variableCount);
    // The line before last is the one under test, however many lines the case has, because $END is
    // stored last.
    EXPECT_EQ(Record(Records() - 1), Rec(c.expected));
  }
}

TEST_F(MacroStoreTest, DuplicateNameIsCountedAsParameterButNotDeclared) {
  Define({"M1 $MACRO A,A,B", " BYTE :B:", " $END"});
  EXPECT_EQ(diags[0], std::vector<int>{49});
  // The repeated A counts as a parameter but takes no index, so B is the third parameter and yet
  // has index 1, stored as 0x81.
  EXPECT_EQ(entry->parameterCount, 3);
  EXPECT_EQ(entry->variableCount, 2);
  EXPECT_EQ(Record(2), Rec(" BYTE ~\x81"));
}

TEST_F(MacroStoreTest, The129thNameGetsNoIndex) {
  std::vector<std::string> lines = {"M1 $MACRO"};
  // The loop makes 13 $VAR lines, starting at V1, V11 and so on up to V121. The header is
  // diags[0], so the line starting at V121 is diags[13] and the repeated V1 is diags[14].
  for (int first = 1; first <= 129; first += 10) {
    std::string l = " $VAR ";
    for (int k = first; k < first + 10 && k <= 129; ++k) {
      if (k > first) l += ",";
      l += 'V';
      l += std::to_string(k);
    }
    lines.push_back(l);
  }
  lines.push_back(" $VAR V1");
  lines.push_back(" BYTE :V128:,:V129:,:V1:");
  lines.push_back(" $END");
  Define(lines);
  EXPECT_EQ(entry->variableCount, 128);
  EXPECT_EQ(diags[13], std::vector<int>{47});  // the line holding V121..V129
  // The table is already full here, yet V1 is reported as a duplicate and not as one name too
  // many.
  EXPECT_EQ(diags[14], std::vector<int>{49});
  // V128 has index 127, and 0x80 plus 127 is 0xFF, the last value a byte can hold. V129 got no
  // index and stays as text.
  EXPECT_EQ(Record(Records() - 1), Rec(" BYTE ~\xFF,:V129:,~\x80"));
}

TEST_F(MacroStoreTest, DiagnosticsOfTheScannerAreDropped) {
  // kSymbolTruncated (a name cut to six characters) and kLongQualifier (a long
  // qualifier) are not recorded.
  Define({"M1 $MACRO ABCDEFGH", " BYTE :ABCDEFXY:,ABCDEF.SSSS", " $END"});
  EXPECT_TRUE(diags[0].empty());
  EXPECT_TRUE(diags[1].empty());
  // Both long names shrink to ABCDEF, so they match the declared name with index 0. The qualifier
  // is cut to its first two letters, which give 0x85.
  EXPECT_EQ(Record(2), Rec(" BYTE ~\x80,`\x80.\x85"));
}

TEST_F(MacroStoreTest, RedefinitionReusesTheEntryWithNewRecords) {
  Define({"M1 $MACRO A", " NOP", " $END"});
  // Define sets entry to null before it starts, so the pointer is kept here for the comparison.
  MacroEntry* first = entry;
  Define({"M2 $MACRO", " $END"});
  Define({"M1 $MACRO", " RETS", " RETS", " $END"});
  EXPECT_EQ(entry, first);
  EXPECT_EQ(FindMacro(as.macros, MakeName6("M1")), first);
  // The first M1 took records 1 to 3 and M2 took 4 and 5, so the new definition starts at 6. The
  // old records are not reused, which makes 9 in all.
  EXPECT_EQ(entry->firstRecord, 6);
  EXPECT_EQ(entry->lineCount, 4);
  EXPECT_EQ(entry->variableCount, 0);
  EXPECT_EQ(entry->parameterCount, 0);
  EXPECT_NE(FindMacro(as.macros, MakeName6("M2")), nullptr);
  EXPECT_EQ(FindMacro(as.macros, MakeName6("M3")), nullptr);
  EXPECT_EQ(Records(), 9);
}

TEST_F(MacroStoreTest, LinesOfferedOutsideTheDefinitionAreRefused) {
  Define({"M1 $MACRO", " $END"});
  MacroEntry* m1 = entry;
  Define({"M2 $MACRO", " $END"});
  struct {
    const char* what;
    MacroEntry* target;
    DiagnosticCode code;
  } const cases[] = {{"no entry", nullptr, DiagnosticCode::kMacroProgramError1},
                     {"not the definition in progress", m1, DiagnosticCode::kMacroProgramError3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadLine(as.scan, " NOP");
    as.diag.diagnosticCount = 0;
    StoreDefinitionLine(as, c.target);
    EXPECT_EQ(as.diag.diagnosticCount, 1);
    EXPECT_EQ(as.diag.diagnosticList[0], c.code);
    EXPECT_EQ(Records(), 4);
  }
  m1->defined = false;
  // With m1 as the definition in progress, the check for a foreign entry passes, and the cleared
  // defined flag is what gets reported.
  as.macros.currentDefinition = m1;
  as.diag.diagnosticCount = 0;
  StoreDefinitionLine(as, m1);
  EXPECT_EQ(as.diag.diagnosticList[0], DiagnosticCode::kMacroProgramError2);
  EXPECT_EQ(Records(), 4);
}

TEST_F(MacroStoreTest, ReadBodyLine) {
  Define({"M1 $MACRO A", " BYTE :A:", " $END"});
  // The record is delivered from index 1 on, hence the extra character.
  char buffer[kRecordSize + 1];
  as.diag.diagnosticCount = 0;
  ReadBodyLine(as.macros, as.diag, entry, 1, buffer);
  EXPECT_EQ(std::string(buffer + 1, kRecordSize), Rec(" BYTE ~\x80"));
  ReadBodyLine(as.macros, as.diag, entry, 2, buffer);
  EXPECT_EQ(std::string(buffer + 1, kRecordSize), Rec("^\x87 $END"));
  EXPECT_EQ(as.diag.diagnosticCount, 0);

  ReadBodyLine(as.macros, as.diag, entry, 4, buffer);
  EXPECT_EQ(std::string(buffer + 1, kRecordSize), Rec(""));
  ReadBodyLine(as.macros, as.diag, nullptr, 1, buffer);
  EXPECT_EQ(std::string(buffer + 1, kRecordSize), Rec(""));
  ASSERT_EQ(as.diag.diagnosticCount, 2);
  EXPECT_EQ(as.diag.diagnosticList[0], DiagnosticCode::kMacroProgramError4);
  EXPECT_EQ(as.diag.diagnosticList[1], DiagnosticCode::kMacroProgramError1);

  entry->defined = false;
  ReadBodyLine(as.macros, as.diag, entry, 1, buffer);
  // An entry that is not defined gives asterisks over the line width instead of blanks.
  EXPECT_EQ(std::string(buffer + 1, kLineWidth), std::string(kLineWidth, '*'));
}

TEST_F(MacroStoreTest, ModuleStartEmptiesTheTable) {
  Define({"M1 $MACRO", " NOP", " $END"});
  // Pass 2 writes the records again from number 1 over the old ones.
  ResetMacroStore(as.macros, as.pass);
  EXPECT_EQ(FindMacro(as.macros, MakeName6("M1")), nullptr);
  EXPECT_EQ(as.macros.recordCounter, 0);
  EXPECT_EQ(Records(), 3);
  Define({"M2 $MACRO", " $END"});
  // The new macro has written two records, so the third is still $END of the old one and the count
  // has not changed.
  EXPECT_EQ(Records(), 3);
  EXPECT_EQ(Record(1), Rec("^\x81M2 $MACRO"));
  EXPECT_EQ(Record(3), Rec("^\x87 $END"));
  // Pass 1 truncates the file.
  as.pass = 1;
  ResetMacroStore(as.macros, as.pass);
  EXPECT_EQ(Records(), 0);
  EXPECT_TRUE(as.macros.nlibCreated);
}

}  // namespace
}  // namespace zarn
