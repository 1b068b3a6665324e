// Pass 1 statements: labels, sections and origins, the symbol directives, options,
// COPY, macros as the statement loop sees them. Expected values are worked out by
// hand from the source text of each case.
#include <string>
#include <vector>

#include "sections/sections.h"
#include "statements/section_directives.h"
#include "support/fixtures.h"
#include "support/pass1_fixture.h"

namespace zarn::test {
namespace {

class Pass1Statements : public ::testing::Test, public Pass1Run {
 protected:
  const SectionRecord* Program() const { return Section(SectionKind::kProgram); }
  const SectionRecord* Data() const { return Section(SectionKind::kData); }
};

TEST_F(Pass1Statements, LabelsTakeTheLocationOfTheirStatement) {
  RunPass1(
      " NOP\n"
      "START\n"  // alone: the address of the next statement
      " NOP\n"
      "TWICE NOP\n"  // 2
      "TWICE NOP\n"  // the first definition stands
      "BAD FOO 1\n"  // nothing knows FOO: no bytes, label still defined
      "* COMMENT NOP\n"
      "LAST MOV R5,R6\n"
      "AFTER\n");
  EXPECT_TRUE(IsLabel("START", 1, Program()));
  EXPECT_TRUE(IsLabel("TWICE", 2, Program()));
  EXPECT_TRUE(IsLabel("BAD", 4, Program()));
  EXPECT_TRUE(IsLabel("LAST", 4, Program()));
  EXPECT_TRUE(IsLabel("AFTER", 7, Program()));
  EXPECT_EQ(Symbol("COMMEN"), nullptr);
  EXPECT_EQ(Program()->size, 7);
  const SymbolEntry* start = Symbol("START");
  EXPECT_TRUE(start->attrRel);
  EXPECT_TRUE(start->isUnsigned);
  EXPECT_FALSE(start->attrUndf);
  EXPECT_FALSE(start->defMark);
}

TEST_F(Pass1Statements, RegisterNamesNeverBecomeSymbols) {
  RunPass1(
      "R5 NOP\n"
      "P12 EQU 4\n"
      " DEF R7\n"
      " REF P3\n");
  for (const char* name : {"R5", "P12", "R7", "P3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Symbol(name), nullptr);
  }
  EXPECT_EQ(Program()->size, 1);
}

TEST_F(Pass1Statements, LocationCounterWraps) {
  RunPass1(
      " AORG >FFFF\n"
      "TOP NOP\n"
      "WRAP NOP\n");
  EXPECT_TRUE(IsLabel("TOP", 0xFFFF, nullptr));
  EXPECT_TRUE(IsLabel("WRAP", 0, nullptr));
}

TEST_F(Pass1Statements, DataSectionResumesAtItsHighestLocation) {
  RunPass1(
      " DSEG\n"
      "D1 BYTE 1,2,3\n"
      " PSEG\n"
      "PA NOP\n"
      " DSEG\n"
      "D2 DATA 1\n"
      "L DEND\n"  // the label belongs to the section being closed
      "PB NOP\n");
  EXPECT_TRUE(IsLabel("D1", 0, Data()));
  EXPECT_TRUE(IsLabel("PA", 0, Program()));
  EXPECT_TRUE(IsLabel("D2", 3, Data()));
  EXPECT_TRUE(IsLabel("L", 5, Data()));
  EXPECT_TRUE(IsLabel("PB", 1, Program()));
  EXPECT_EQ(Data()->size, 5);
  EXPECT_EQ(Program()->size, 2);
}

TEST_F(Pass1Statements, BlankCommonAndDataByName) {
  RunPass1(
      " CSEG\n"
      "A1 BYTE 1\n"
      " CSEG '$BLANK'\n"
      "A2 BYTE 2\n"
      " CSEG '$DATA'\n"
      "A3 BYTE 3\n"
      "PE PEND\n"
      "A4 NOP\n");
  const SectionRecord* blank = Section(SectionKind::kCommon, "$BLANK");
  ASSERT_NE(blank, nullptr);
  EXPECT_TRUE(IsLabel("A1", 0, blank));
  EXPECT_TRUE(IsLabel("A2", 1, blank));
  EXPECT_TRUE(IsLabel("A3", 0, Data()));
  EXPECT_TRUE(IsLabel("PE", 1, Data()));
  EXPECT_TRUE(IsLabel("A4", 0, Program()));
  EXPECT_EQ(blank->size, 2);
  EXPECT_EQ(Data()->size, 1);
  ASSERT_EQ(as.loc.sectionList.size(), 3u);
}

TEST_F(Pass1Statements, SectionListOrder) {
  // Program, data, blank common, then named commons in order of first use,
  // whatever order they were met in.
  RunPass1(
      " CSEG 'ONE'\n"
      " BYTE 1\n"
      " CSEG\n"
      " DATA 1\n"
      " DSEG\n"
      " CSEG 'TWO'\n"
      " TEXT 'ABC'\n"
      " CSEG 'ONE'\n"
      " BYTE 1\n"
      " CEND\n");
  struct Expected {
    SectionKind kind;
    const char* name;
    int size;
  };
  const std::vector<Expected> expected = {{SectionKind::kProgram, "", 0},
                                          {SectionKind::kData, "", 0},
                                          {SectionKind::kCommon, "$BLANK", 2},
                                          {SectionKind::kCommon, "ONE", 2},
                                          {SectionKind::kCommon, "TWO", 3}};
  ASSERT_EQ(as.loc.sectionList.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const SectionRecord& s = *as.loc.sectionList[i];
    EXPECT_EQ(s.kind, expected[i].kind);
    if (s.kind == SectionKind::kCommon) {
      EXPECT_EQ(View(s.name), View(MakeName6(expected[i].name)));
    }
    EXPECT_EQ(s.size, expected[i].size);
    EXPECT_GE(s.id, 2);
  }
}

TEST_F(Pass1Statements, AbsoluteOrigins) {
  RunPass1(
      " NOP\n"
      " AORG >100\n"
      "A1 BYTE 1,2\n"
      " AORG >50\n"
      "A2 NOP\n"
      " AORG\n"  // continues after the highest absolute address so far
      "A3 NOP\n"
      " RORG 8\n"  // back to the program section at offset 8
      "RA NOP\n"
      " AORG >200\n"
      " NOP\n"
      " RORG\n"  // back to the program section where it stood
      "RB NOP\n"
      " AORG RA\n"  // not absolute: ignored
      "RC NOP\n");
  EXPECT_TRUE(IsLabel("A1", 0x100, nullptr));
  EXPECT_TRUE(IsLabel("A2", 0x50, nullptr));
  EXPECT_TRUE(IsLabel("A3", 0x102, nullptr));
  EXPECT_TRUE(IsLabel("RA", 8, Program()));
  EXPECT_TRUE(IsLabel("RB", 9, Program()));
  EXPECT_TRUE(IsLabel("RC", 10, Program()));
  EXPECT_EQ(Program()->size, 11);
  EXPECT_EQ(as.loc.absoluteHighWater, 0x201);
}

TEST_F(Pass1Statements, RelocatableOrigins) {
  RunPass1(
      " REF EXT\n"
      " DSEG\n"
      "D1 BYTE 1\n"
      " PSEG\n"
      " NOP\n"
      " RORG D1+4\n"  // another section's address: rejected
      "X1 NOP\n"
      " RORG X1+3\n"  // this section's address
      "X2 NOP\n"
      " DORG D1+5\n"  // a dummy origin moves into the data section
      "X3 NOP\n"
      " DORG >40\n"
      "X4 NOP\n"
      " DORG EXT\n"  // external: rejected
      "X5 NOP\n"
      " PSEG\n"
      "X6\n");
  EXPECT_TRUE(IsLabel("X1", 1, Program()));
  EXPECT_TRUE(IsLabel("X2", 4, Program()));
  EXPECT_TRUE(IsLabel("X3", 5, Data()));
  EXPECT_TRUE(IsLabel("X4", 0x40, nullptr));
  EXPECT_TRUE(IsLabel("X5", 0x41, nullptr));
  EXPECT_TRUE(IsLabel("X6", 5, Program()));
  EXPECT_EQ(Data()->size, 6);
}

TEST_F(Pass1Statements, ReserveAndAlign) {
  RunPass1(
      "L BSS 4\n"  // the label addresses the first byte of the block
      "M BES 4\n"  // and here the byte after it
      "N NOP\n"
      "E EVEN\n"  // 9 is odd: the label is defined at 10
      "F EVEN\n"
      "G BSS 0\n"
      "H BSS -3\n"
      "I\n");
  EXPECT_TRUE(IsLabel("L", 0, Program()));
  EXPECT_TRUE(IsLabel("M", 8, Program()));
  EXPECT_TRUE(IsLabel("N", 8, Program()));
  EXPECT_TRUE(IsLabel("E", 10, Program()));
  EXPECT_TRUE(IsLabel("F", 10, Program()));
  EXPECT_TRUE(IsLabel("I", 10, Program()));
}

TEST_F(Pass1Statements, EquValues) {
  RunPass1(
      " REF EXT\n"
      " DEF DQ\n"
      "LAB NOP\n"
      "ABS EQU >100\n"
      "NEG EQU -2\n"
      "REL EQU LAB+2\n"
      "PRT EQU P5\n"
      "DIF EQU $-LAB\n"
      "XEQ EQU EXT+1\n"
      "AGAIN EQU 1\n"
      "AGAIN EQU 2\n"  // a defined symbol takes the new value
      "LAB EQU 9\n"    // also one defined by a label
      "EXT EQU 3\n"    // an external stays external
      "DQ EQU 4\n"
      "AFTER\n");
  EXPECT_TRUE(IsLabel("ABS", 0x100, nullptr));
  EXPECT_TRUE(IsLabel("NEG", 0xFFFE, nullptr));
  EXPECT_TRUE(IsLabel("REL", 2, Program()));
  EXPECT_TRUE(IsLabel("PRT", 5, nullptr));
  EXPECT_TRUE(IsLabel("DIF", 1, nullptr));
  EXPECT_TRUE(IsLabel("AGAIN", 2, nullptr));
  EXPECT_TRUE(IsLabel("LAB", 9, nullptr));
  EXPECT_TRUE(IsLabel("DQ", 4, nullptr));
  EXPECT_TRUE(IsLabel("AFTER", 1, Program()));  // EQU consumed its labels

  EXPECT_TRUE(Symbol("ABS")->isUnsigned);
  EXPECT_FALSE(Symbol("ABS")->attrRel);
  EXPECT_FALSE(Symbol("NEG")->isUnsigned);
  EXPECT_TRUE(Symbol("REL")->attrRel);
  EXPECT_EQ(Symbol("PRT")->regClass, 1);
  EXPECT_EQ(Symbol("ABS")->regClass, 0);
  EXPECT_EQ(Symbol("DIF")->regClass, 0);
  EXPECT_TRUE(Symbol("DQ")->defMark);

  const SymbolEntry* xeq = Symbol("XEQ");
  ASSERT_NE(xeq, nullptr);
  EXPECT_EQ(xeq->kind, SymbolKind::kDefined);
  EXPECT_FALSE(xeq->isAbsolute);
  EXPECT_EQ(xeq->value, 1);
  EXPECT_EQ(Symbol("EXT")->kind, SymbolKind::kExternal);
}

TEST_F(Pass1Statements, DeclarationsByKind) {
  RunPass1(
      " DEF UND,LATER\n"
      "EARLY NOP\n"
      " DEF EARLY\n"
      "LATER NOP\n"
      " REF RX,EARLY\n"  // a defined name stays defined
      " SREF SX\n"
      " DEF BOTH\n"
      " REF BOTH\n"  // named by DEF only: becomes external
      " REF AGAIN\n"
      " SREF AGAIN\n"
      " LOAD L1,L2\n"
      " LOAD L3\n");
  const SymbolEntry* und = Symbol("UND");
  ASSERT_NE(und, nullptr);
  EXPECT_EQ(und->kind, SymbolKind::kUndefined);
  EXPECT_TRUE(und->defMark);
  EXPECT_TRUE(und->attrDef);
  EXPECT_TRUE(und->attrUndf);
  EXPECT_FALSE(und->attrRel);

  EXPECT_TRUE(IsLabel("EARLY", 0, Program()));
  EXPECT_TRUE(IsLabel("LATER", 1, Program()));
  EXPECT_TRUE(Symbol("EARLY")->defMark);
  EXPECT_TRUE(Symbol("LATER")->defMark);
  EXPECT_TRUE(Symbol("LATER")->attrDef);
  EXPECT_FALSE(Symbol("LATER")->attrUndf);

  struct Ext {
    const char* name;
    bool secondary;
  };
  for (const Ext& e : {Ext{"RX", false}, Ext{"SX", true}, Ext{"BOTH", false}, Ext{"AGAIN", true}}) {
    SCOPED_TRACE(e.name);
    const SymbolEntry* s = Symbol(e.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, SymbolKind::kExternal);
    EXPECT_EQ(s->isSecondary, e.secondary);
    EXPECT_TRUE(s->attrRef);
    EXPECT_FALSE(s->attrUndf);
  }

  const std::vector<Name6> loads = {MakeName6("L3"), MakeName6("L2"), MakeName6("L1")};
  EXPECT_EQ(as.module.loadList, loads);
}

TEST_F(Pass1Statements, NameListsEndAtTheFirstNonName) {
  RunPass1(
      " DEF D1,D2 D3\n"
      " REF RA,+RB\n"
      " LOAD F1,F2,3,F4\n");
  EXPECT_NE(Symbol("D2"), nullptr);
  EXPECT_EQ(Symbol("D3"), nullptr);
  EXPECT_NE(Symbol("RA"), nullptr);
  EXPECT_EQ(Symbol("RB"), nullptr);
  const std::vector<Name6> loads = {MakeName6("F2"), MakeName6("F1")};
  EXPECT_EQ(as.module.loadList, loads);
}

TEST(Pass1Options, FlagsByFirstLetter) {
  struct Case {
    std::string source;
    std::vector<bool> flags;  // N S X B D T
  };
  const std::vector<Case> cases = {
      {" OPTION XREF,SYMBOLS\n", {false, true, true, false, false, false}},
      {" OPTION BYTES,DATA,TEXT\n", {false, false, false, true, true, true}},
      {" OPTION B,D,T\n OPTION FULL\n", {false, false, false, false, false, false}},
      {" OPTION NOLIST,QUIET\n", {true, false, false, false, false, false}},
      {" OPTION X S\n", {false, false, true, false, false, false}},  // a blank ends the list
      {" OPTION X,'S'\n", {false, false, true, false, false, false}},
      {" OPTION\n", {false, false, false, false, false, false}},
      // The letters apply in their order: F clears only what came before it.
      {" OPTION BYTES,FULL,TEXT\n", {false, false, false, false, false, true}},
      {" OPTION F,N,S,X\n", {true, true, true, false, false, false}},
      {" OPTION X,FULL\n", {false, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Pass1Run run;
    run.RunPass1(c.source);
    const std::vector<bool> flags(run.as.module.optionFlags, run.as.module.optionFlags + 6);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST(Pass1Options, FirstIdtWins) {
  struct Case {
    std::string source;
    std::string name;
  };
  const std::vector<Case> cases = {
      {" NOP\n", "NO$IDT  "},
      {" IDT 'FIRST'\n IDT 'SECOND'\n", "FIRST   "},
      {" IDT 'LONGNAME9'\n", "LONGNAME"},
      {" IDT 'A B'\n", "A B     "},  // blanks inside quotes are kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Pass1Run run;
    run.RunPass1(c.source);
    EXPECT_EQ(View(run.as.module.moduleName), c.name);
  }
}

TEST_F(Pass1Statements, CopyFilesNestAndReturn) {
  RunPass1(
      " NOP\n"
      " COPY INC1.ASM\n"
      "BACK NOP\n"
      " COPY EMPTY.ASM\n"
      " COPY MISSING.ASM\n"
      "END1 NOP\n",
      {{"INC1.ASM", "IN1 NOP\n COPY INC2.ASM\n"},  // ends together with INC2
       {"INC2.ASM", "IN2 NOP\n NOP\n"},
       {"EMPTY.ASM", ""}});
  EXPECT_TRUE(IsLabel("IN1", 1, Program()));
  EXPECT_TRUE(IsLabel("IN2", 2, Program()));
  EXPECT_TRUE(IsLabel("BACK", 4, Program()));
  EXPECT_TRUE(IsLabel("END1", 5, Program()));
  EXPECT_EQ(as.sources.copyLevel, 0);
}

TEST_F(Pass1Statements, MacroDefinitionsAreNotAssembled) {
  RunPass1(
      " $MACRO\n"  // no name: skipped to its $END
      "S1 NOP\n"
      " $END\n"
      "N $MACRO\n"  // never called
      "S3 NOP\n"
      " $END\n"
      "M $MACRO\n"
      "S2 NOP\n"
      "* A COMMENT\n"
      " NOP\n"
      " $END\n"
      "C1 M\n"
      "C2 M\n"
      "AFTER\n");
  EXPECT_EQ(Symbol("S1"), nullptr);
  EXPECT_EQ(Symbol("S3"), nullptr);
  // Defined by the first expansion; the call's label addresses its first byte.
  EXPECT_TRUE(IsLabel("S2", 0, Program()));
  EXPECT_TRUE(IsLabel("C1", 0, Program()));
  EXPECT_TRUE(IsLabel("C2", 2, Program()));
  EXPECT_TRUE(IsLabel("AFTER", 4, Program()));
  EXPECT_EQ(Symbol("M"), nullptr);
}

TEST_F(Pass1Statements, MacroHidesAnInstruction) {
  RunPass1(
      "ADD $MACRO\n"
      " NOP\n"
      " $END\n"
      " ADD R5,R6\n"  // the macro, one byte
      "AFTER\n");
  EXPECT_TRUE(IsLabel("AFTER", 1, Program()));
}

TEST_F(Pass1Statements, OnlyANameCanStartOrEndADefinition) {
  // A label-only line whose label is $END does not end the skipped definition.
  RunPass1(
      " $MACRO\n"
      "$END\n"
      "S1 NOP\n"
      " $END\n"
      "AFTER NOP\n");
  EXPECT_EQ(Symbol("S1"), nullptr);
  EXPECT_TRUE(IsLabel("AFTER", 0, Program()));
}

// One module using most directives, values worked out by hand:
//   program: NOP at 0, START BSS 3 at 1, EVEN stays at 4, MV MOV %1,R5 at 4..6,
//     TAIL BES 2 -> 9, DATA TBL,BUFTOP at 9..12, RORG back to 13, LAST (COPY) at 13..15.
//   data: TBL TEXT 'AB''C' 4 bytes at 0, BYTE 1,2 -> 6.
//   $BLANK: DATA 1, BYTE 3 -> 3; common BUF: BUF BSS SIZE, BUFTOP CEND at 16.
//   absolute: AORG >F000, PORTS MOVP A,P5 -> the highest absolute location >F002.
TEST_F(Pass1Statements, WholeModule) {
  RunPass1(
      " IDT 'SAMPLE'\n"
      " OPTION XREF,BYTES\n"
      " DEF START,TBL,NEVER\n"
      " REF PUTC\n"
      " SREF TRACE\n"
      " LOAD LIBA\n"
      "SIZE EQU 16\n"
      " NOP\n"
      "START BSS 3\n"
      " EVEN\n"
      "MV MOV %1,R5\n"
      "TAIL BES 2\n"
      " DSEG\n"
      "TBL TEXT 'AB''C'\n"
      " BYTE 1,2\n"
      " DEND\n"
      " CSEG\n"
      "BL DATA 1\n"
      " BYTE 3\n"
      " CEND\n"
      " CSEG 'BUF'\n"
      "BUF BSS SIZE\n"
      "BUFTOP CEND\n"
      " DATA TBL,BUFTOP\n"
      " AORG >F000\n"
      "PORTS MOVP A,P5\n"
      " RORG\n"
      " COPY TAIL.ASM\n"
      " END\n",
      {{"TAIL.ASM", "LAST CALL START\n"}});
  const SectionRecord* blank = Section(SectionKind::kCommon, "$BLANK");
  const SectionRecord* buf = Section(SectionKind::kCommon, "BUF");
  ASSERT_NE(blank, nullptr);
  ASSERT_NE(buf, nullptr);

  EXPECT_TRUE(IsLabel("SIZE", 16, nullptr));
  EXPECT_TRUE(IsLabel("START", 1, Program()));
  EXPECT_TRUE(IsLabel("MV", 4, Program()));
  EXPECT_TRUE(IsLabel("TAIL", 9, Program()));
  EXPECT_TRUE(IsLabel("TBL", 0, Data()));
  EXPECT_TRUE(IsLabel("BL", 0, blank));
  EXPECT_TRUE(IsLabel("BUF", 0, buf));
  EXPECT_TRUE(IsLabel("BUFTOP", 16, buf));
  EXPECT_TRUE(IsLabel("PORTS", 0xF000, nullptr));
  EXPECT_TRUE(IsLabel("LAST", 13, Program()));

  EXPECT_EQ(Program()->size, 16);
  EXPECT_EQ(Data()->size, 6);
  EXPECT_EQ(blank->size, 3);
  EXPECT_EQ(buf->size, 16);
  EXPECT_EQ(as.loc.absoluteHighWater, 0xF002);

  EXPECT_TRUE(Symbol("START")->defMark);
  EXPECT_TRUE(Symbol("TBL")->defMark);
  EXPECT_EQ(Symbol("NEVER")->kind, SymbolKind::kUndefined);
  EXPECT_EQ(Symbol("PUTC")->kind, SymbolKind::kExternal);
  EXPECT_TRUE(Symbol("TRACE")->isSecondary);
  EXPECT_EQ(View(as.module.moduleName), "SAMPLE  ");
  EXPECT_TRUE(as.module.optionFlags[kOptX]);
  EXPECT_TRUE(as.module.optionFlags[kOptB]);
  EXPECT_FALSE(as.module.optionFlags[kOptS]);
  EXPECT_EQ(as.module.loadList, std::vector<Name6>{MakeName6("LIBA")});
  // A single module: nothing goes through the intermediate file.
  EXPECT_TRUE(as.temp.data.empty());
  EXPECT_FALSE(as.module.tempFileInUse);
}

// The section and origin handlers are shared with pass 2, where they also report,
// write out a held code byte and mark a new load address.
struct Pass2HandlerRun : Pass1Run {
  Pass2HandlerRun() {
    RunPass1(
        " REF EXT\n"
        " NOP\n"
        "LAB NOP\n"
        " DSEG\n"
        "DL NOP\n"
        " PSEG\n");
    // As if pass 2 had reached both definitions: the names are known.
    const_cast<SymbolEntry*>(Symbol("LAB"))->defMark = true;
    const_cast<SymbolEntry*>(Symbol("DL"))->defMark = true;
    as.pass = 2;
    as.diag.recordingOn = true;
    as.diag.diagnosticCount = 0;
    as.object.objectEnabled = true;
    as.object.loadAddressDue = false;
    as.object.bytePending = true;
    as.object.pendingByte = 0x12;
  }

  /// The scanner on the first token of `operand`, as the directive handlers leave it.
  void Operand(const std::string& operand) {
    LoadLine(as.scan, operand);
    NextChar(as.scan);
    NextToken(as.scan, as.diag);
  }

  std::vector<int> Codes() const { return RecordedCodes(as.diag); }

  const SectionRecord* Data() const { return Section(SectionKind::kData); }
};

TEST(SectionHandlersInPass2, Origins) {
  struct Case {
    const char* directive;
    const char* operand;
    std::vector<int> codes;
    int location;
    bool absolute;
    bool objectEnabled;
    bool loadAddressDue;  // also: the held byte was written out
    SectionKind section;
  };
  const std::vector<Case> cases = {
      {"AORG", ">100", {}, 0x100, true, true, true, SectionKind::kProgram},
      {"AORG", "LAB", {11}, 2, false, true, false, SectionKind::kProgram},
      {"AORG", ">100,5", {5}, 0x100, true, true, true, SectionKind::kProgram},
      {"RORG", "LAB+1", {}, 2, false, true, true, SectionKind::kProgram},
      {"RORG", "DL", {13}, 2, false, true, false, SectionKind::kProgram},
      {"RORG", "FWD", {41, 13}, 2, false, true, false, SectionKind::kProgram},
      {"RORG", "", {}, 2, false, true, true, SectionKind::kProgram},
      {"RORG", "1 X", {}, 1, false, true, true, SectionKind::kProgram},  // a blank ends the field
      {"DORG", ">40", {}, 0x40, true, false, false, SectionKind::kProgram},
      {"DORG", "", {13}, 2, false, true, false, SectionKind::kProgram},
      {"DORG", "EXT", {13}, 2, false, true, false, SectionKind::kProgram},
      {"DORG", "DL+1", {}, 1, false, false, false, SectionKind::kData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directive) + " " + c.operand);
    Pass2HandlerRun run;
    Assembly& as = run.as;
    run.Operand(c.operand);
    const std::string d = c.directive;
    if (d == "AORG") {
      AorgDirective(as);
    } else if (d == "RORG") {
      RorgDirective(as);
    } else {
      DorgDirective(as);
    }
    EXPECT_EQ(run.Codes(), c.codes);
    EXPECT_EQ(as.loc.locationCounter, c.location);
    EXPECT_EQ(as.loc.absoluteMode, c.absolute);
    EXPECT_EQ(as.object.objectEnabled, c.objectEnabled);
    EXPECT_EQ(as.object.loadAddressDue, c.loadAddressDue);
    const bool flushed = c.loadAddressDue || (!c.objectEnabled && c.codes.empty());
    EXPECT_EQ(as.object.bytePending, !flushed);
    EXPECT_EQ(as.loc.currentSection->kind, c.section);
  }
}

TEST(SectionHandlersInPass2, EverySelectionStartsANewLoadAddress) {
  Pass2HandlerRun run;
  Assembly& as = run.as;
  // The program section is current at its highest location already.
  SelectSection(as, kBlankName6, SectionKind::kProgram);
  EXPECT_TRUE(run.Codes().empty());
  EXPECT_TRUE(as.object.loadAddressDue);
  EXPECT_FALSE(as.object.bytePending);
  EXPECT_EQ(as.loc.locationCounter, 2);
}

TEST(SectionHandlersInPass2, SelectionDiagnostics) {
  Pass2HandlerRun run;
  Assembly& as = run.as;
  SelectSection(as, MakeName6("$DATA"), SectionKind::kCommon);
  EXPECT_EQ(run.Codes(), std::vector<int>{2});
  EXPECT_EQ(as.loc.currentSection, run.Data());
  EXPECT_EQ(as.loc.locationCounter, 1);

  // A section pass 1 never saw is a conflict; it is made all the same.
  as.diag.diagnosticCount = 0;
  SelectSection(as, MakeName6("NEW"), SectionKind::kCommon);
  EXPECT_EQ(run.Codes(), std::vector<int>{39});
  ASSERT_NE(run.Section(SectionKind::kCommon, "NEW"), nullptr);
  EXPECT_EQ(as.loc.currentSection, run.Section(SectionKind::kCommon, "NEW"));
  EXPECT_EQ(as.loc.locationCounter, 0);
}

}  // namespace
}  // namespace zarn::test
