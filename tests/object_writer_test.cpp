// The object writer driven directly: worked modules, the record-room rule, byte
// pairing, relocation tags, the module header and the line identification.
#include "sections/object_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

/// A record line: the fields, the checksum field over them and "F", blanks to
/// column 72, then the identification columns.
std::string RecordLine(const std::string& fields, const std::string& ident) {
  // Sixteen bits are enough, because the checksum is defined modulo 65536: the sum of the codes
  // and the checksum together wrap to 0.
  std::uint16_t sum = 0;
  for (char c : fields + "7") sum += static_cast<unsigned char>(c);
  char checksum[5];
  // The subtraction is done in int and gives a negative number. Without the cast %04X would print
  // eight digits, and the buffer would keep just the leading FFFF.
  std::snprintf(checksum, sizeof checksum, "%04X", static_cast<std::uint16_t>(0 - sum));
  std::string line = fields + "7" + checksum + "F";
  // Fields reach column 66 at most, and the "7", four digits and "F" take six more, so a full
  // record fills the 72 columns exactly and nothing is cut.
  line.resize(72, ' ');
  return line + ident + "\n";
}

/// A line without checksum (the ":" line).
std::string PlainLine(const std::string& text, const std::string& ident) {
  std::string line = text;
  line.resize(72, ' ');
  return line + ident + "\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Text after the last newline is not returned, so a final line must end with one to be seen.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Runs the object writer against a file in memory. A test sets sizes and symbols first, then
// writes the header, the code and the trailer in that order, and compares the finished text.
class ObjectWriterTest : public ::testing::Test {
 protected:
  MemoryHost host = MakeHost();
  Assembly as{host};
  SectionRecord* program = nullptr;

  void SetUp() override {
    as.pass = 2;
    as.object.file = host.Create("T.MPO", NulName::kNullDevice);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the file
    // without checking it.
    ASSERT_NE(as.object.file, nullptr);
    InitSymbolTable(as.symbols);
    program = AddSection(SectionKind::kProgram, "");
    // The current section decides the tag of the load address, and the tests expect A for the
    // program section.
    as.loc.currentSection = program;
    // Eight characters are copied without a terminator. The fixed date and time make the last line
    // of the object predictable.
    std::memcpy(as.module.runDate, "12-21-26", 8);
    std::memcpy(as.module.runTime, "10:52:00", 8);
  }

  SectionRecord* AddSection(SectionKind kind, const char* name) {
    return test::AddSection(as, kind, name);
  }

  SymbolEntry* AddSymbol(const char* name, SymbolKind kind) {
    return test::AddSymbol(as, name, kind);
  }

  // Closes the file before its text is taken from the host, so it belongs at the end of a test,
  // after the trailer.
  std::string Object() {
    EXPECT_TRUE(as.object.file->Close());
    return host.files["T.MPO"];
  }
};

TEST_F(ObjectWriterTest, ModuleWithPairedCodeBytes) {
  as.module.moduleName = MakeName8("PROG");
  program->size = 4;
  WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  // The header has put the size into its K field as 0004 and then cleared it in the section.
  EXPECT_EQ(program->size, 0);
  WriteLoadAddress(as.object, as.loc);
  // The bytes are joined two by two, high byte first: 22 and 05 become B2205, B3 and 0A become
  // BB30A. With an even number nothing is left to flush.
  for (std::uint8_t b : {0x22, 0x05, 0xB3, 0x0A}) EmitCodeByte(as.object, b);
  WriteObjectTrailer(as.object, as.module);

  // The character codes through "7" add up to 1586, which is 0632 in hexadecimal, and 10000 minus
  // 0632 gives the checksum F9CE.
  std::string first = "K0004PROG    A0000B2205BB30A7F9CEF";
  first.resize(72, ' ');
  std::string last = ":      PROG      12-21-26  10:52:00    XOLVEN  PC3.1 88.005";
  last.resize(72, ' ');
  EXPECT_TRUE(SameText(first + "PROG   1\n" + last + "PROG   2\n", Object()));
}

TEST_F(ObjectWriterTest, ModuleWithExternalAndEntry) {
  as.module.moduleName = MakeName8("DEMO");
  program->size = 6;
  SymbolEntry* ext = AddSymbol("EXT", SymbolKind::kExternal);
  SymbolEntry* start = AddSymbol("START", SymbolKind::kDefined);
  start->defMark = true;  // DEF START in pass 1
  start->isUnsigned = true;

  WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  WriteLoadAddress(as.object, as.loc);
  EmitCodeByte(as.object, 0x8A);  // LDA, then its address word
  // The byte is being held for a partner. The flush writes it as *8A, so that it stands ahead of
  // the address word.
  FlushPendingByte(as.object);
  // External number 0 and offset 0 give the two-number field E00000000.
  EmitCodeWord(as.object, as.loc, ExprResult{0, true, RelocKind::kExternal, ext->externalNumber});
  EmitCodeByte(as.object, 0x8C);  // BR START
  FlushPendingByte(as.object);
  // An address in the program section gets tag C and its value alone, without a section number.
  EmitCodeWord(as.object, as.loc, ExprResult{0, true, RelocKind::kRelocatable, program->id});
  WriteTaggedField(as.object, '2', 0);  // END START
  WriteObjectTrailer(as.object, as.module);

  std::string last = ":      DEMO      12-21-26  10:52:00    XOLVEN  PC3.1 88.005";
  last.resize(72, ' ');
  EXPECT_TRUE(SameText(
      "K0006DEMO    40000EXT   50000START A0000*8AE00000000*8CC0000200007F228F DEMO   1\n" + last +
          "DEMO   2\n",
      Object()));
  EXPECT_EQ(ext->externalNumber, 0);
  // By the end of the module the DEF mark is used up, and both symbols carry attrUndf.
  EXPECT_FALSE(start->defMark);
  EXPECT_TRUE(start->attrUndf);
  EXPECT_TRUE(ext->attrUndf);
}

// A field that would end past column 66 moves to the next record as a whole; it is not split. The
// cases come in pairs around that limit, one ending in column 66 and one in 67, for the different
// field lengths.
TEST_F(ObjectWriterTest, FieldsEndByColumn66) {
  struct Case {
    const char* name;
    std::function<void(Assembly&)> emit;
    std::vector<std::string> records;  // field text of each record line
  };
  // After the header of 13 characters, ten words of 5 end in column 63 and nine words end in
  // column 58.
  const std::string tenWords = "B0001B0002B0003B0004B0005B0006B0007B0008B0009B000A";
  const std::string nineWords = "B0001B0002B0003B0004B0005B0006B0007B0008B0009";
  const std::vector<Case> cases = {
      {"odd byte ending in column 66 stays",
       [](Assembly& a) {
         for (int i = 1; i <= 10; ++i) WriteTaggedField(a.object, 'B', i);
         // Three more characters after column 63 end in 66, so the byte still fits and the next
         // word opens the second record.
         WriteOddByte(a.object, 0xAA);
         WriteTaggedField(a.object, 'B', 0xBBBB);
       },
       {"K0000ROOM    " + tenWords + "*AA", "BBBBB"}},
      {"two-number field that would end in column 67 moves",
       [](Assembly& a) {
         for (int i = 1; i <= 9; ++i) WriteTaggedField(a.object, 'B', i);
         // The two-number field has 9 characters, and 58 plus 9 is 67, one too many.
         WriteTaggedField(a.object, 'E', 1, 0x20);
       },
       {"K0000ROOM    " + nineWords, "E00010020"}},
      {"named field ending in column 66 stays",
       [](Assembly& a) {
         for (int i = 1; i <= 6; ++i) WriteTaggedField(a.object, 'B', i);
         for (int i = 1; i <= 4; ++i) WriteOddByte(a.object, i);
         // Six words and four odd bytes end in column 55, and this field of 11 characters brings
         // the record to 66.
         WriteNamedField(a.object, 'U', 0, "LIB   ");
         WriteNamedField(a.object, 'J', 1, "SYM   ", 2);
       },
       {"K0000ROOM    B0001B0002B0003B0004B0005B0006*01*02*03*04U0000LIB   ", "J0001SYM   0002"}},
      {"odd byte that would end in column 67 moves",
       [](Assembly& a) {
         for (int i = 1; i <= 9; ++i) WriteTaggedField(a.object, 'B', i);
         // From column 58, two odd bytes reach 64 and the third would end in 67.
         for (int i = 1; i <= 3; ++i) WriteOddByte(a.object, i);
       },
       {"K0000ROOM    " + nineWords + "*01*02", "*03"}},
      {"external immediate ending in column 66 stays",
       [](Assembly& a) {
         for (int i = 1; i <= 7; ++i) WriteTaggedField(a.object, 'B', i);
         for (int i = 1; i <= 3; ++i) WriteOddByte(a.object, i);
         // Seven words and three odd bytes end in column 57, and the 9 characters of this field
         // end in 66.
         WriteTaggedField(a.object, '@', 1, 0);
         WriteOddByte(a.object, 4);
       },
       {"K0000ROOM    B0001B0002B0003B0004B0005B0006B0007*01*02*03@00010000", "*04"}},
      {"external immediate that would end in column 67 moves",
       [](Assembly& a) {
         for (int i = 1; i <= 9; ++i) WriteTaggedField(a.object, 'B', i);
         WriteTaggedField(a.object, '@', 2, 0);
       },
       {"K0000ROOM    " + nineWords, "@00020000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host and assembly for each case, so that the record starts empty and the sequence
    // number starts at 1.
    MemoryHost h = MakeHost();
    Assembly a(h);
    a.pass = 2;
    a.object.file = h.Create("R.MPO", NulName::kNullDevice);
    a.module.moduleName = MakeName8("ROOM");
    std::memcpy(a.module.runDate, "12-21-26", 8);
    std::memcpy(a.module.runTime, "10:52:00", 8);
    WriteModuleHeader(a.object, a.loc, a.module,
                      a.symbols);  // no sections, no symbols: "K0000" and the name
    c.emit(a);
    WriteObjectTrailer(a.object, a.module);
    ASSERT_TRUE(a.object.file->Close());
    std::string expected;
    // The sequence runs on over the closing ":" line, which takes the number after the last
    // record.
    int seq = 0;
    for (const std::string& r : c.records) {
      expected += RecordLine(r, "ROOM   " + std::to_string(++seq));
    }
    expected += PlainLine(":      ROOM      12-21-26  10:52:00    XOLVEN  PC3.1 88.005",
                          "ROOM   " + std::to_string(++seq));
    EXPECT_TRUE(SameText(expected, h.files["R.MPO"]));
  }
}

TEST_F(ObjectWriterTest, CodeBytesPairAndWordsFollowRelocation) {
  struct Sections {
    SectionRecord* program;
    SectionRecord* data;
    SectionRecord* common;
  };
  struct Case {
    const char* name;
    std::function<void(Assembly&, const Sections&)> emit;
    std::string fields;  // after the header and the load address
  };
  const std::vector<Case> cases = {
      {"two single bytes make one word",
       [](Assembly& a, const Sections&) {
         EmitCodeByte(a.object, 0x12);
         EmitCodeByte(a.object, 0x34);
       },
       "B1234"},
      {"a byte before a data word is written alone",
       [](Assembly& a, const Sections&) {
         EmitCodeByte(a.object, 0x12);
         FlushPendingByte(a.object);
         EmitCodeWord(a.object, a.loc, ExprResult{0x5678, true, RelocKind::kAbsolute, 0});
       },
       "*12B5678"},
      {"padding a held byte completes the word with zero",
       [](Assembly& a, const Sections&) {
         // The pad completes 12 with a zero byte to B1200, so 34 starts a new pair and is flushed
         // alone as *34.
         EmitCodeByte(a.object, 0x12);
         PadPendingByte(a.object, a.pass);
         EmitCodeByte(a.object, 0x34);
         FlushPendingByte(a.object);
       },
       "B1200*34"},
      {"padding or flushing without a held byte writes nothing",
       [](Assembly& a, const Sections&) {
         PadPendingByte(a.object, a.pass);
         FlushPendingByte(a.object);
         EmitCodeByte(a.object, 0x01);
         EmitCodeByte(a.object, 0x02);
         // The pair 01 and 02 has already gone out as a word, so this pad finds no held byte and
         // adds no zero.
         PadPendingByte(a.object, a.pass);
       },
       "B0102"},
      {"words by relocation",
       [](Assembly& a, const Sections& s) {
         // Values are cut to their low 16 bits: -1 is written as FFFF here, and 10013 below as
         // 0013.
         EmitCodeWord(a.object, a.loc, ExprResult{-1, true, RelocKind::kAbsolute, 0});
         EmitCodeWord(a.object, a.loc, ExprResult{0x10, true, RelocKind::kRelocatable, s.data->id});
         // A word in a common section carries the section number as a second value, so this one is
         // N00110002, while data and program words have the tag and the value only.
         EmitCodeWord(a.object, a.loc,
                      ExprResult{0x11, true, RelocKind::kRelocatable, s.common->id});
         // For an external the number comes first and the offset second, the reverse of the common
         // field: E00030012.
         EmitCodeWord(a.object, a.loc, ExprResult{0x12, true, RelocKind::kExternal, 3});
         EmitCodeWord(a.object, a.loc,
                      ExprResult{0x10013, true, RelocKind::kRelocatable, s.program->id});
       },
       "BFFFFT0010N00110002E00030012C0013"},
      {"nothing is written while the object is disabled",
       [](Assembly& a, const Sections&) {
         // Bytes given while the object is disabled are not held either. Three are emitted, an odd
         // number, and still 78 comes out alone afterwards as *78 instead of being paired with 56.
         a.object.objectEnabled = false;
         EmitCodeByte(a.object, 0x12);
         EmitCodeByte(a.object, 0x34);
         EmitCodeByte(a.object, 0x56);
         FlushPendingByte(a.object);
         EmitCodeWord(a.object, a.loc, ExprResult{0x1111, true, RelocKind::kAbsolute, 0});
         a.loc.locationCounter = 0x40;
         WriteLoadAddress(a.object, a.loc);
         a.object.objectEnabled = true;
         EmitCodeByte(a.object, 0x78);
         FlushPendingByte(a.object);
       },
       "*78"},
      {"load addresses by place",
       [](Assembly& a, const Sections& s) {
         a.loc.locationCounter = 0x0102;
         a.loc.currentSection = s.data;
         WriteLoadAddress(a.object, a.loc);
         a.loc.currentSection = s.common;
         WriteLoadAddress(a.object, a.loc);
         // Absolute mode takes precedence over the current section, which is still the common one,
         // and gives 9F000.
         a.loc.absoluteMode = true;
         a.loc.locationCounter = 0xF000;
         WriteLoadAddress(a.object, a.loc);
       },
       "S0102P01020002"
       "9F000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost h = MakeHost();
    Assembly a(h);
    a.pass = 2;
    a.object.file = h.Create("P.MPO", NulName::kNullDevice);
    a.module.moduleName = MakeName8("PAIR");
    std::memcpy(a.module.runDate, "12-21-26", 8);
    std::memcpy(a.module.runTime, "10:52:00", 8);
    InitSymbolTable(a.symbols);
    // Does for the local assembly what the fixture does for its own. The list owns the record
    // through a pointer, so the returned address stays valid when more sections are added.
    auto add = [&a](SectionKind kind, const char* name) {
      auto s = std::make_unique<SectionRecord>();
      s->kind = kind;
      s->name = MakeName6(name);
      s->id = a.loc.nextSectionId++;
      a.loc.sectionList.push_back(std::move(s));
      return a.loc.sectionList.back().get();
    };
    SectionRecord* prog = add(SectionKind::kProgram, "");
    SectionRecord* data = add(SectionKind::kData, "");
    // Sections are numbered in the header as data 0, $BLANK 1 and COM 2, which is where the 0002
    // in the expected common fields comes from.
    add(SectionKind::kCommon, "$BLANK");
    SectionRecord* common = add(SectionKind::kCommon, "COM");
    a.loc.currentSection = prog;
    // The header and three M fields of 15 characters end in column 58, and the U field of 11 no
    // longer fits. The fields of a case therefore begin in column 17 of the second record, with
    // room for the longest of them.
    a.module.loadList = {MakeName6("LIB1")};  // starts the second record
    WriteModuleHeader(a.object, a.loc, a.module, a.symbols);
    WriteLoadAddress(a.object, a.loc);
    c.emit(a, Sections{prog, data, common});
    WriteObjectTrailer(a.object, a.module);
    ASSERT_TRUE(a.object.file->Close());
    EXPECT_TRUE(SameText(
        RecordLine("K0000PAIR    M0000$DATA 0000M0000$BLANK0001M0000COM   0002", "PAIR   1") +
            RecordLine("U0000LIB1  A0000" + c.fields, "PAIR   2") +
            PlainLine(":      PAIR      12-21-26  10:52:00    XOLVEN  PC3.1 88.005", "PAIR   3"),
        h.files["P.MPO"]));
    // No case may leave a byte held after the trailer.
    EXPECT_FALSE(a.object.bytePending);
  }
}

TEST_F(ObjectWriterTest, HeaderListsSectionsLoadNamesExternalsSymbolsAndEntries) {
  as.module.moduleName = MakeName8("HDR");
  // With this option defined symbols also get a G, H or J field. START in the DEMO module, where
  // it is not set, has its 5 field only.
  as.module.optionFlags[kOptS] = true;
  program->size = 0x10;
  SectionRecord* data = AddSection(SectionKind::kData, "");
  data->size = 0x20;
  SectionRecord* blank = AddSection(SectionKind::kCommon, "$BLANK");
  blank->size = 2;
  SectionRecord* com1 = AddSection(SectionKind::kCommon, "COM1");
  com1->size = 4;
  as.module.loadList = {MakeName6("LIBA"), MakeName6("LIBB")};

  // Chains: X1 3, X2 5 (before the register B), X3 and CLAB 7, DLAB 8, UND 18,
  // ABS 19, PLAB 20.
  SymbolEntry* x1 = AddSymbol("X1", SymbolKind::kExternal);
  SymbolEntry* x2 = AddSymbol("X2", SymbolKind::kExternal);
  // A secondary external is written with tag V instead of 4 but is numbered in the same series.
  x2->isSecondary = true;
  SymbolEntry* x3 = AddSymbol("X3", SymbolKind::kExternal);
  SymbolEntry* clab = AddSymbol("CLAB", SymbolKind::kDefined);
  clab->value = 3;
  // A symbol in a common or data section is written with the section number after its name:
  // J0003CLAB with 0002.
  clab->section = com1;
  SymbolEntry* dlab = AddSymbol("DLAB", SymbolKind::kDefined);
  dlab->value = 2;
  dlab->section = data;
  // The DEF mark adds a second field to the J field of this symbol, W for a data address. The
  // absolute symbol gets 6 and the one in the program gets 5.
  dlab->defMark = true;
  // An undefined symbol has no field in the header, but it is marked with attrUndf like the
  // others.
  SymbolEntry* und = AddSymbol("UND", SymbolKind::kUndefined);
  SymbolEntry* abs = AddSymbol("ABS", SymbolKind::kDefined);
  abs->isAbsolute = true;
  abs->value = 5;
  abs->defMark = true;
  SymbolEntry* plab = AddSymbol("PLAB", SymbolKind::kDefined);
  plab->value = 0x10;
  plab->defMark = true;

  WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  WriteObjectTrailer(as.object, as.module);

  // Symbols follow the order of the chains and not that of their creation. In chain 7 CLAB, added
  // later, comes before X3. The breaks between records follow from the limit of column 66: the
  // second record ends in column 59, and the 11 characters for X3 would reach 70.
  EXPECT_TRUE(SameText(
      RecordLine("K0010HDR     M0020$DATA 0000M0002$BLANK0001M0004COM1  0002", "HDR    1") +
          RecordLine("U0000LIBA  U0000LIBB  40000X1    V0000X2    J0003CLAB  0002", "HDR    2") +
          RecordLine("40000X3    J0002DLAB  0000W0002DLAB  0000H0005ABS   60005ABS   ",
                     "HDR    3") +
          RecordLine("G0010PLAB  50010PLAB  ", "HDR    4") +
          PlainLine(":      HDR       12-21-26  10:52:00    XOLVEN  PC3.1 88.005", "HDR    5"),
      Object()));
  EXPECT_EQ(x1->externalNumber, 0);
  EXPECT_EQ(x2->externalNumber, 1);
  // External numbers also follow the chain order.
  EXPECT_EQ(x3->externalNumber, 2);
  EXPECT_EQ(blank->number, 1);
  EXPECT_EQ(com1->number, 2);
  // The sizes have gone into the K and M fields and are cleared in all four sections.
  for (const SectionRecord* s : {program, data, blank, com1}) EXPECT_EQ(s->size, 0);
  for (const SymbolEntry* e : {x1, x2, x3, clab, dlab, und, abs, plab}) {
    EXPECT_TRUE(e->attrUndf) << View(e->name);
    EXPECT_FALSE(e->defMark) << View(e->name);
  }
  EXPECT_FALSE(as.symbols.a->attrUndf);
  EXPECT_FALSE(as.symbols.b->attrUndf);
}

TEST_F(ObjectWriterTest, SequenceNumberOverwritesTheModuleName) {
  // No IDT: the default module name.
  WriteModuleHeader(as.object, as.loc, as.module, as.symbols);
  WriteLoadAddress(as.object, as.loc);
  // Thirteen words of 5 characters fit into 66 columns, so 1300 words need about a hundred
  // records, enough for a sequence number of three digits.
  for (int i = 0; i < 1300; ++i)
    EmitCodeWord(as.object, as.loc, ExprResult{i, true, RelocKind::kAbsolute, 0});
  WriteObjectTrailer(as.object, as.module);
  const std::vector<std::string> lines = Lines(Object());
  // Guards the fixed indices below, the highest of which is 99.
  ASSERT_GE(lines.size(), 101u);
  for (const std::string& line : lines) ASSERT_EQ(line.size(), 80u) << line;
  EXPECT_EQ(lines[0].substr(0, 13), "K0000NO$IDT  ");
  EXPECT_EQ(lines[0].substr(72), "NO$IDT 1");
  EXPECT_EQ(lines[8].substr(72), "NO$IDT 9");
  EXPECT_EQ(lines[9].substr(72), "NO$IDT10");
  EXPECT_EQ(lines[98].substr(72), "NO$IDT99");
  // The number is set flush right in the eight identification columns. A third digit takes the
  // place of the last letter of the name.
  EXPECT_EQ(lines[99].substr(72), "NO$ID100");
  EXPECT_EQ(lines.back()[0], ':');
  EXPECT_EQ(lines.back().substr(7, 8), "NO$IDT  ");
  // Each record's checksum makes the sum of its characters through "F" minus the
  // checksum digits vanish.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The search goes backwards from column 72. The checksum itself may contain an F, but the end
    // mark is the last one.
    const size_t f = line.find_last_of('F', 71);
    ASSERT_NE(f, std::string::npos);
    std::uint16_t sum = 0;
    // The four digits before "F" are skipped, so the sum stops with the "7" at f - 5.
    for (size_t k = 0; k + 4 < f; ++k) sum += static_cast<unsigned char>(line[k]);
    sum += static_cast<std::uint16_t>(std::stoul(line.substr(f - 4, 4), nullptr, 16));
    EXPECT_EQ(sum, 0) << "line " << i + 1;
    EXPECT_EQ(line[f - 5], '7') << "line " << i + 1;
  }
}

}  // namespace
}  // namespace zarn::test
