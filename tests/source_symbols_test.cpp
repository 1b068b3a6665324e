// The symbol table: hashing, insertion, lookups in both passes, the register
// pattern, cross-reference occurrences and the release at module end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "source/symbols.h"
#include "support/fixtures.h"

namespace zarn {
namespace {

class SymbolTableTest : public ::testing::Test {
 protected:
  SymbolTableTest() : as(host) { InitSymbolTable(as.symbols); }

  void Pass2() {
    as.Pass = 2;
    as.diag.RecordingOn = true;
  }

  SymbolEntry* Define(const std::string& name, std::uint16_t value) {
    SymbolEntry* e = NewSymbol(as.symbols, MakeName6(name));
    e->Kind = SymbolKind::kDefined;
    e->Value = value;
    e->IsAbsolute = true;
    InsertSymbol(as.symbols, as.diag, e);
    return e;
  }

  std::vector<int> Codes() const { return test::RecordedCodes(as.diag); }

  MemoryHost host;
  Assembly as;
};

TEST(HashName, Examples) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"A", 4}, {"AB", 14}, {"EXT", 9}, {"START", 35}, {"B", 5}, {"ZZZZZZ", 1890 % 61}};
  for (const auto& [name, hash] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HashName(MakeName6(name)), hash);
  }
  // The first character counts whatever it is; blanks in positions 2..6 do not.
  EXPECT_EQ(HashName(MakeName6(" ")), 32 % 61);
  EXPECT_EQ(HashName(MakeName6("A B")), (65 + 3 * 66) % 61);
}

TEST_F(SymbolTableTest, NewerEntriesComeFirstInTheirChain) {
  // DZ and FY hash like A.
  SymbolEntry* dz = Define("DZ", 1);
  SymbolEntry* fy = Define("FY", 2);
  int h = HashName(MakeName6("A"));
  ASSERT_EQ(HashName(MakeName6("DZ")), h);
  EXPECT_EQ(as.symbols.Heads[h], fy);
  EXPECT_EQ(fy->Link, dz);
  EXPECT_EQ(dz->Link, as.symbols.A);
  EXPECT_EQ(as.symbols.A->Link, nullptr);
}

TEST_F(SymbolTableTest, DuplicateInsertionIsRefusedAndReportedOnlyInPass2) {
  SymbolEntry* first = Define("LAB", 1);
  SymbolEntry* second = Define("LAB", 2);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB")), first);
  EXPECT_EQ(second->Link, nullptr);
  EXPECT_TRUE(Codes().empty());
  Pass2();
  Define("LAB", 3);
  EXPECT_EQ(Codes(), std::vector<int>{15});
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB")), first);
  // Names are 6 characters: the scanner cuts longer ones, so these are one symbol.
  Define("LABEL1", 4);
  Define("LABEL1", 5);
  EXPECT_EQ(Codes(), (std::vector<int>{15, 15}));
}

TEST_F(SymbolTableTest, RegisterPattern) {
  struct Case {
    std::string name;
    bool matches;
    int value;
    int regClass;
  };
  const std::vector<Case> cases = {
      {"R12", true, 12, 0},   {"P5", true, 5, 1},         {"R0", true, 0, 0},
      {"P255", true, 255, 1}, {"R12345", true, 12345, 0}, {"R99999", true, 34463, 0},
      {"R", false, 0, 0},     {"P", false, 0, 0},         {"R1A", false, 0, 0},
      {"RA1", false, 0, 0},   {"X12", false, 0, 0},       {"R1 2", false, 0, 0},
      {"R1\t", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolEntry* e = LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6(c.name));
    if (!c.matches) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_EQ(e, as.symbols.RegisterTemplate);
    EXPECT_EQ(View(e->Name), View(MakeName6(c.name)));
    EXPECT_EQ(e->Value, c.value);
    EXPECT_EQ(e->RegClass, c.regClass);
    EXPECT_EQ(e->Kind, SymbolKind::kRegister);
    EXPECT_TRUE(e->IsAbsolute);
  }
}

TEST_F(SymbolTableTest, RegisterNamesNeverBecomeEntries) {
  Pass2();
  SymbolEntry* r = LookupSymbol(as.symbols, RecordingOf(as), false, MakeName6("R7"));
  EXPECT_EQ(r, as.symbols.RegisterTemplate);
  int h = HashName(MakeName6("R7"));
  EXPECT_EQ(as.symbols.Heads[h], nullptr);
  // An entered name wins over the pattern.
  SymbolEntry* own = Define("R8", 100);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("R8")), own);
}

TEST_F(SymbolTableTest, Pass1FindsNothingNewAndPass2CreatesUndefinedEntries) {
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW")), nullptr);
  EXPECT_EQ(as.symbols.Heads[HashName(MakeName6("NEW"))], nullptr);
  Pass2();
  SymbolEntry* e = LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Kind, SymbolKind::kUndefined);
  EXPECT_TRUE(e->AttrUndf);
  EXPECT_FALSE(e->AttrRel || e->AttrRef || e->AttrDef || e->AttrStr || e->AttrMac);
  EXPECT_EQ(e->TextLength, 0);
  EXPECT_EQ(e->References, nullptr);
  EXPECT_EQ(as.symbols.Heads[HashName(MakeName6("NEW"))], e);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW")), e);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(SymbolTableTest, CrossReferenceOccurrences) {
  SymbolEntry* lab = Define("LAB", 1);
  Pass2();
  // Without option X nothing is collected.
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB"));
  EXPECT_EQ(lab->References, nullptr);

  as.module.OptionFlags[kOptX] = true;
  as.line.LinePrefix = ' ';
  as.line.LineNumber = 3;
  LookupSymbol(as.symbols, RecordingOf(as), false, MakeName6("LAB"));
  as.line.LinePrefix = 'A';
  as.line.LineNumber = 12;
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB"));
  SymbolEntry* fresh = LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("FRESH"));
  // Registers are never recorded.
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("A"));
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("P5"));

  ReferenceEntry* newest = lab->References;
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->LinePrefix, 'A');
  EXPECT_EQ(newest->LineNumber, 12);
  EXPECT_FALSE(newest->IsDefinition);
  ReferenceEntry* older = newest->Next;
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->LinePrefix, ' ');
  EXPECT_EQ(older->LineNumber, 3);
  EXPECT_TRUE(older->IsDefinition);
  EXPECT_EQ(older->Next, nullptr);

  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(fresh->References, nullptr);
  EXPECT_EQ(fresh->References->LineNumber, 12);
  EXPECT_EQ(as.symbols.A->References, nullptr);
  EXPECT_EQ(as.symbols.RegisterTemplate->References, nullptr);
}

TEST_F(SymbolTableTest, ReleaseKeepsOnlyTheRegisters) {
  Define("DZ", 1);  // in the chain of A, in front of it
  Define("LAB", 2);
  Define("CM", 3);  // in the chain of LAB
  Pass2();
  as.module.OptionFlags[kOptX] = true;
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB"));
  LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("NEW"));
  ReleaseUserSymbols(as.symbols);
  int entries = 0;
  for (SymbolEntry* head : as.symbols.Heads) {
    for (SymbolEntry* e = head; e != nullptr; e = e->Link) {
      EXPECT_EQ(e->Kind, SymbolKind::kRegister);
      ++entries;
    }
  }
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(as.symbols.Heads[HashName(MakeName6("A"))], as.symbols.A);
  EXPECT_EQ(as.symbols.Heads[HashName(MakeName6("B"))], as.symbols.B);
  EXPECT_EQ(as.symbols.owned.size(), 3u);
  EXPECT_TRUE(as.symbols.ownedRefs.empty());
  as.diag.RecordingOn = false;
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("LAB")), nullptr);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("B")), as.symbols.B);
}

/// "S0", "S1", ...: distinct names for many symbols.
std::string Numbered(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%d", prefix, i);
  return name;
}

TEST_F(SymbolTableTest, EntriesStayPutAsTheTableGrows) {
  // Far more symbols than one block of storage holds, and than the index has room
  // for at first; every entry keeps its place and is found.
  constexpr int kSymbols = 5000;
  std::vector<SymbolEntry*> entries;
  for (int i = 0; i < kSymbols; ++i) {
    entries.push_back(Define(Numbered("S", i), static_cast<std::uint16_t>(i)));
  }
  for (int i = 0; i < kSymbols; ++i) {
    SCOPED_TRACE(i);
    const Name6 name = MakeName6(Numbered("S", i));
    EXPECT_EQ(entries[i]->Name, name);
    EXPECT_EQ(entries[i]->Value, i);
    EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, name), entries[i]);
  }
  EXPECT_EQ(as.symbols.owned.size(), kSymbols + 3u);
}

TEST_F(SymbolTableTest, TheNextModuleGetsFreshEntries) {
  // Entries released at a module's end are used again, with nothing left of the
  // symbols they held.
  for (int i = 0; i < 300; ++i) {
    SymbolEntry* e = Define(Numbered("OLD", i), 7);
    e->Text = "a macro-time text longer than a short string";
    e->TextLength = 44;
    e->TextStorage = 2;
    e->AttrRel = e->AttrRef = e->AttrDef = e->AttrStr = e->AttrMac = e->AttrUndf = true;
    e->DefMark = e->IsUnsigned = e->Predefined = e->IsSecondary = true;
    e->RegClass = 1;
    e->ExternalNumber = 9;
    e->Section = reinterpret_cast<SectionRecord*>(e);
  }
  ReleaseUserSymbols(as.symbols);
  const SymbolEntry fresh;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    SymbolEntry* e = NewSymbol(as.symbols, MakeName6("NEW"));
    EXPECT_EQ(e->Name, MakeName6("NEW"));
    EXPECT_EQ(e->Link, nullptr);
    EXPECT_EQ(e->References, nullptr);
    EXPECT_EQ(e->Text, "");
    EXPECT_EQ(e->TextLength, fresh.TextLength);
    EXPECT_EQ(e->TextStorage, fresh.TextStorage);
    EXPECT_FALSE(e->AttrRel || e->AttrRef || e->AttrDef || e->AttrStr || e->AttrMac || e->AttrUndf);
    EXPECT_EQ(e->Kind, SymbolKind::kUndefined);
    EXPECT_FALSE(e->DefMark || e->IsUnsigned || e->IsAbsolute || e->Predefined || e->IsSecondary);
    EXPECT_EQ(e->RegClass, 0);
    EXPECT_EQ(e->Value, 0);
    EXPECT_EQ(e->Section, nullptr);
    EXPECT_EQ(e->ExternalNumber, 0);
  }
  // The registers were kept and still work.
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("A")), as.symbols.A);
  EXPECT_EQ(as.symbols.A->Kind, SymbolKind::kRegister);
  EXPECT_EQ(as.symbols.B->Value, 1);
  EXPECT_EQ(LookupSymbol(as.symbols, RecordingOf(as), true, MakeName6("R7"))->Value, 7);
}

}  // namespace
}  // namespace zarn
