// The intermediate file: the records pass 1 writes per module, character for
// character, and pass 2's rebuilding of the module state from them.
#include <string>
#include <vector>

#include "pass1/intermediate_file.h"
#include "support/pass1_fixture.h"

namespace zarn::test {
namespace {

// Chains by hand: CLAB 7, DLAB and XR 8 (DLAB entered later, so first), ND 31,
// START 35, EXTRN 56, LOOP 59; in the second module S2 0 and X2 5.
constexpr const char* kTwoModules =
    " OPTION XREF\n"
    " IDT 'FIRST'\n"
    " DEF LOOP,ND\n"
    "START EQU >100\n"
    " SREF EXTRN\n"
    " REF XR\n"
    " LOAD LIBA\n"
    " LOAD LIBB\n"
    " CSEG\n"
    " DATA 1,2\n"
    " CSEG 'COMMON'\n"
    " NOP\n"
    "CLAB NOP\n"
    " DSEG\n"
    " BYTE 1,2,3\n"
    "DLAB NOP\n"
    " PSEG\n"
    " BSS 18\n"
    "LOOP\n"
    " END\n"
    " IDT 'SECOND'\n"
    "S2 NOP\n"
    "X2 EQU START\n";  // the first module's symbols are gone: 0

constexpr const char* kFirstGroup =
    "O 0000 0000 0001 0000 0000 0000\n"
    "I FIRST   \n"
    "P 0012\n"
    "D 0004\n"
    "C 0004 $BLANK\n"
    "C 0002 COMMON\n"
    "F LIBB  \n"
    "F LIBA  \n"
    "L CLAB   0001 0000 0000 C COMMON\n"
    "L DLAB   0003 0000 0000 D\n"
    "X XR     0000\n"
    "U ND    \n"
    "L START  0100 0000 0001 0001\n"
    "X EXTRN  0001\n"
    "L LOOP   0012 0001 0000 P\n"
    "E\n";

constexpr const char* kSecondGroup =
    "O 0000 0000 0000 0000 0000 0000\n"
    "I SECOND  \n"
    "P 0001\n"
    "L S2     0000 0000 0000 P\n"
    "L X2     0000 0000 0001 0001\n"
    "E\n";

TEST(Pass1Intermediate, TwoModulesWriteTwoGroups) {
  Pass1Run run;
  run.RunPass1(kTwoModules);
  EXPECT_TRUE(run.as.module.tempFileInUse);
  EXPECT_TRUE(SameText(std::string(kFirstGroup) + kSecondGroup, run.as.temp.data));
  // Everything was written and released; only the registers are left.
  EXPECT_TRUE(run.as.loc.sectionList.empty());
  EXPECT_TRUE(run.as.module.loadList.empty());
  for (int h = 0; h < kHashHeads; ++h) {
    for (const SymbolEntry* s = run.as.symbols.heads[h]; s != nullptr; s = s->link) {
      EXPECT_EQ(s->kind, SymbolKind::kRegister) << View(s->name);
    }
  }
}

TEST(Pass1Intermediate, WhenTheRecordsAreWritten) {
  struct Case {
    std::string source;
    std::string records;
  };
  const std::string emptyModule = "O 0000 0000 0000 0000 0000 0000\nI NO$IDT  \nP 0000\nE\n";
  const std::vector<Case> cases = {
      {"", ""},
      {" NOP\n END\n", ""},  // one module: kept in memory
      {" NOP\n", ""},
      // Anything after END, even a blank line, is a further module.
      {" NOP\n END\n\n", "O 0000 0000 0000 0000 0000 0000\nI NO$IDT  \nP 0001\nE\n" + emptyModule},
      {" END\n* COMMENT\n", emptyModule + emptyModule},
      {" END\n END\n END\n", emptyModule + emptyModule + emptyModule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Pass1Run run;
    run.RunPass1(c.source);
    EXPECT_TRUE(SameText(c.records, run.as.temp.data));
    EXPECT_EQ(run.as.module.tempFileInUse, !c.records.empty());
  }
}

TEST(Pass1Intermediate, EndInsideACopyFile) {
  // The second module goes on in the COPY file, at location 0, then the main source.
  Pass1Run run;
  run.RunPass1(
      " NOP\n"
      " COPY PART.ASM\n"
      "MAIN NOP\n",
      {{"PART.ASM", "PA NOP\n END\nPB NOP\n"}});
  EXPECT_TRUE(
      SameText("O 0000 0000 0000 0000 0000 0000\nI NO$IDT  \nP 0002\n"
               "L PA     0001 0000 0000 P\nE\n"
               "O 0000 0000 0000 0000 0000 0000\nI NO$IDT  \nP 0002\n"
               "L MAIN   0001 0000 0000 P\nL PB     0000 0000 0000 P\nE\n",
               run.as.temp.data));
}

TEST(Pass1Intermediate, SizeIncludesTheLastStatementAfterAnOrigin) {
  // The program section is current at the end: its size counts the last NOP.
  // After AORG the absolute code does not count.
  Pass1Run run;
  run.RunPass1(
      " NOP\n"
      " END\n"
      " NOP\n"
      " NOP\n"
      " AORG >100\n"
      " NOP\n");
  EXPECT_TRUE(
      SameText("O 0000 0000 0000 0000 0000 0000\nI NO$IDT  \nP 0001\nE\n"
               "O 0000 0000 0000 0000 0000 0000\nI NO$IDT  \nP 0002\nE\n",
               run.as.temp.data));
}

class Pass1RoundTrip : public ::testing::Test, public Pass1Run {
 protected:
  void SetUp() override {
    RunPass1(kTwoModules);
    // Pass 2 reads the file from its start.
    as.pass = 2;
    as.temp.readPos = 0;
  }

  std::vector<std::string> ChainNames(const std::string& name) const {
    std::vector<std::string> names;
    for (const SymbolEntry* s = as.symbols.heads[HashName(MakeName6(name))]; s != nullptr;
         s = s->link) {
      names.emplace_back(View(s->name));
    }
    return names;
  }
};

TEST_F(Pass1RoundTrip, RebuildsTheFirstModule) {
  ReadIntermediateFile(as);
  EXPECT_TRUE(as.diag.recordingOn);
  EXPECT_EQ(as.diag.diagnosticCount, 0);
  const std::vector<bool> flags(as.module.optionFlags, as.module.optionFlags + 6);
  EXPECT_EQ(flags, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_EQ(View(as.module.moduleName), "FIRST   ");

  ASSERT_EQ(as.loc.sectionList.size(), 4u);
  const SectionRecord* blank = Section(SectionKind::kCommon, "$BLANK");
  const SectionRecord* common = Section(SectionKind::kCommon, "COMMON");
  EXPECT_EQ(as.loc.sectionList[0]->size, 18);
  EXPECT_EQ(as.loc.sectionList[1].get(), Section(SectionKind::kData));
  EXPECT_EQ(Section(SectionKind::kData)->size, 4);
  EXPECT_EQ(as.loc.sectionList[2].get(), blank);
  EXPECT_EQ(blank->size, 4);
  EXPECT_EQ(as.loc.sectionList[3].get(), common);
  EXPECT_EQ(common->size, 2);

  // LOAD names come back oldest first.
  EXPECT_EQ(as.module.loadList, (std::vector<Name6>{MakeName6("LIBA"), MakeName6("LIBB")}));

  EXPECT_TRUE(IsLabel("CLAB", 1, common));
  EXPECT_TRUE(IsLabel("DLAB", 3, Section(SectionKind::kData)));
  EXPECT_TRUE(IsLabel("START", 0x100, nullptr));
  EXPECT_TRUE(IsLabel("LOOP", 0x12, Section(SectionKind::kProgram)));
  EXPECT_TRUE(Symbol("LOOP")->defMark);
  EXPECT_FALSE(Symbol("START")->defMark);
  EXPECT_TRUE(Symbol("START")->isUnsigned);
  EXPECT_EQ(Symbol("ND")->kind, SymbolKind::kUndefined);
  EXPECT_EQ(Symbol("XR")->kind, SymbolKind::kExternal);
  EXPECT_FALSE(Symbol("XR")->isSecondary);
  EXPECT_EQ(Symbol("EXTRN")->kind, SymbolKind::kExternal);
  EXPECT_TRUE(Symbol("EXTRN")->isSecondary);
  // Re-entered at the chain heads: the reverse of pass 1's order, registers last.
  EXPECT_EQ(ChainNames("XR"), (std::vector<std::string>{"XR    ", "DLAB  "}));
  EXPECT_EQ(ChainNames("X2"), (std::vector<std::string>{"B     "}));
}

TEST_F(Pass1RoundTrip, WritingTheRebuiltStateAgain) {
  ReadIntermediateFile(as);
  const std::string all = as.temp.data;
  const std::size_t next = as.temp.readPos;
  EXPECT_EQ(all.substr(0, next), kFirstGroup);

  // The same module written from pass 2's state: LOAD names and chain order reversed.
  as.temp.data.clear();
  WriteModuleRecords(as);
  EXPECT_TRUE(
      SameText("O 0000 0000 0001 0000 0000 0000\n"
               "I FIRST   \n"
               "P 0012\n"
               "D 0004\n"
               "C 0004 $BLANK\n"
               "C 0002 COMMON\n"
               "F LIBA  \n"
               "F LIBB  \n"
               "L CLAB   0001 0000 0000 C COMMON\n"
               "X XR     0000\n"
               "L DLAB   0003 0000 0000 D\n"
               "U ND    \n"
               "L START  0100 0000 0001 0001\n"
               "X EXTRN  0001\n"
               "L LOOP   0012 0001 0000 P\n"
               "E\n",
               as.temp.data));

  // The second module reads on from where the first stopped.
  as.temp.data = all;
  as.temp.readPos = next;
  ReadIntermediateFile(as);
  EXPECT_EQ(as.temp.readPos, all.size());
  EXPECT_EQ(View(as.module.moduleName), "SECOND  ");
  ASSERT_EQ(as.loc.sectionList.size(), 1u);
  EXPECT_EQ(as.loc.sectionList[0]->size, 1);
  EXPECT_TRUE(as.module.loadList.empty());
  EXPECT_TRUE(IsLabel("S2", 0, Section(SectionKind::kProgram)));
  EXPECT_TRUE(IsLabel("X2", 0, nullptr));
  EXPECT_EQ(Symbol("START"), nullptr);
}

TEST(Pass1IntermediateReader, ToleratesBlanksAndShortRecords) {
  Pass1Run run;
  run.RunPass1("");
  Assembly& as = run.as;
  as.pass = 2;
  as.temp.data =
      "O\t1 0 00 0 0\t7\n"
      "I\n"  // no name: eight blanks
      "P  \t002A\n"
      "C 0003 ZZ\n"
      "L SYM    00FF 1 0\tC ZZ\n"
      "L NEG    FFFE 0 1 0\n"
      "E\n";
  as.temp.readPos = 0;
  ReadIntermediateFile(as);
  const std::vector<bool> flags(as.module.optionFlags, as.module.optionFlags + 6);
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false, false, false, true}));
  EXPECT_EQ(View(as.module.moduleName), "        ");
  ASSERT_EQ(as.loc.sectionList.size(), 2u);
  EXPECT_EQ(as.loc.sectionList[0]->size, 0x2A);
  const SectionRecord* zz = run.Section(SectionKind::kCommon, "ZZ");
  ASSERT_NE(zz, nullptr);
  EXPECT_EQ(zz->size, 3);
  EXPECT_TRUE(run.IsLabel("SYM", 0xFF, zz));
  EXPECT_TRUE(run.Symbol("SYM")->defMark);
  EXPECT_TRUE(run.IsLabel("NEG", 0xFFFE, nullptr));
  EXPECT_FALSE(run.Symbol("NEG")->isUnsigned);
  EXPECT_EQ(as.temp.readPos, as.temp.data.size());
}

}  // namespace
}  // namespace zarn::test
