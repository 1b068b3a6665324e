// Encoded references in expanded lines: the qualifier table for colon and plain
// references, the symbols the symbol qualifiers reach, damaged references, and the
// attribute lists read after A and SA references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/assembly.h"
#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "source/scanner.h"
#include "source/symbols.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "support/macro_refs.h"

namespace zarn {
namespace {

using namespace test;  // Ref, Colon and the qualifier codes

// Checks how an encoded reference in an expanded line is decoded and turned into text, a number or
// attribute flags. The fixture owns a variable table that the macro state points at, so a test
// fills variables with Var and symbols with Symbol, loads a line, and reads the outcome from
// as.macros.ref, the scanner and the recorded codes. Load feeds FetchReference directly, while
// LoadOperand scans the first token and feeds ReferencePrimary, which also handles the attribute
// list after the reference. The decoded result persists between calls, so tests reset or preset it
// where the old contents matter.
class ReferenceTest : public ::testing::Test {
 protected:
  ReferenceTest() : host(test::MakeHost()), as(host) {
    InitSymbolTable(as.symbols);
    // Pass two with recording on is the default, and it lets Diagnostics() see the codes raised.
    // Tests of pass-one behaviour switch both settings before they load a line.
    as.pass = 2;
    as.diag.recordingOn = true;
    // Short texts are kept as six blank-padded characters, so untouched variables must have that
    // width too. Their length is set separately by Var.
    for (MacroVariable& v : table.entry) v.text.assign(6, ' ');
    // References find their variables through this pointer. Without it, the values set by Var
    // would not be the ones decoded.
    as.macros.currentTable = &table;
  }

  /// Sets variable `index` (from 0) to a text, a number and attributes.
  MacroVariable& Var(int index, const std::string& text, std::int16_t number = 0) {
    MacroVariable& v = table.entry[index];
    v.length = static_cast<int>(text.size());
    // Six characters still fit the short form: "NEWSYM" gets storage 1, while the ten of
    // "ABCDEFGHIJ" get storage 2 and are left unpadded. Length keeps the real size in both cases,
    // so "AB" is stored as six characters with length 2. Attributes are not touched here, so a
    // variable set twice keeps its old flags.
    v.storage = text.size() > 6 ? 2 : 1;
    v.text = text;
    if (v.storage == 1) v.text.resize(6, ' ');
    v.number = number;
    return v;
  }

  SymbolEntry* Symbol(const std::string& name) {
    SymbolEntry* sym = NewSymbol(as.symbols, MakeName6(name));
    sym->kind = SymbolKind::kDefined;
    // The returned pointer is the entry in the table, so a test can go on setting its text, value
    // and attributes after the insertion and references will see them.
    InsertSymbol(as.symbols, as.diag, sym);
    return sym;
  }

  SymbolEntry* Find(const std::string& name) { return test::FindSymbol(as, name); }

  /// Puts an encoded line into lineBuffer with the scanner on its first byte, as the
  /// expansion reads it.
  void Load(const std::string& line) {
    LoadLine(as.scan, line);
    // The raw read matters because index and qualifier bytes are 0x80 or above and must reach
    // FetchReference as they are, with the scanner on the grave that opens the reference.
    NextRawChar(as.scan);
  }

  /// The same, scanned like a $IF operand: the first token is read.
  void LoadOperand(const std::string& line) {
    LoadLine(as.scan, line);
    NextChar(as.scan);
    // For a line that starts with a reference this leaves tokenKind at kGrave, the state in which
    // ReferencePrimary is called.
    NextToken(as.scan, as.diag);
  }

  // Cut by textLength, not at a blank, so results made only of blanks can be compared for their
  // exact width.
  std::string Text() const { return std::string(as.macros.ref.text, as.macros.ref.textLength); }

  std::vector<int> Diagnostics() const { return test::RecordedCodes(as.diag); }

  MemoryHost host;
  // Declared after host because it is constructed from it, and members are initialised in
  // declaration order.
  Assembly as;
  VariableTable table;
};

TEST_F(ReferenceTest, QualifierTable) {
  // Variable 0 holds the text AB and the number 123; variable 1 names the symbol SYM.
  MacroVariable& x = Var(0, "AB", 123);
  x.attributes[kPresent] = x.attributes[kIndirect] = true;
  Var(1, "SYM");
  SymbolEntry* sym = Symbol("SYM");
  sym->text = "HELLO ";
  sym->textLength = 5;
  // Read as a signed 16-bit number this is -2, which is what both SV rows of the table expect.
  sym->value = 0xFFFE;
  sym->attrRel = sym->attrDef = true;

  // Preset into ref.numeric before each fetch. Finding it afterwards proves that the reference
  // left the number alone, which a preset of 0 could not show as clearly.
  constexpr int kUnchanged = 999;
  struct Case {
    int index;
    int qual;
    bool colon;
    std::string text;
    int numeric;
  };
  // Colon forms deliver the whole text, or a number converted to decimal text. Plain forms deliver
  // a value for an expression: S packs the first two characters with the first in the low byte, so
  // AB gives 65 + 256 * 66 = 16961, and V and L set the number and leave two blanks as text. Plain
  // SS cuts HELLO to its first two characters.
  const Case cases[] = {
      {0, kS, true, "AB", 123},
      {0, kNone, true, "AB", 123},  // no qualifier is S
      {0, kS, false, "AB", 'A' + 256 * 'B'},
      {0, kV, true, "123", kUnchanged},
      {0, kV, false, "  ", 123},
      {0, kL, true, "2", kUnchanged},
      {0, kL, false, "  ", 2},
      {0, kA, true, "   ", kUnchanged},  // blanks of the previous length
      {0, kA, false, "   ", kUnchanged},
      {1, kSS, true, "HELLO", kUnchanged},
      {1, kSS, false, "HE", kUnchanged},
      {1, kSV, true, "-2", kUnchanged},
      {1, kSV, false, "  ", -2},
      {1, kSA, true, "   ", kUnchanged},
      {1, kSA, false, "   ", kUnchanged},
      {1, kSL, true, "5", kUnchanged},
      {1, kSL, false, "  ", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " qualifier " << c.qual
                                    << (c.colon ? " colon" : " plain"));
    ReferenceResult& ref = as.macros.ref;
    ref = ReferenceResult{};
    ref.numeric = kUnchanged;
    // The A and SA rows expect three blanks because of this preset. The other rows must replace it
    // with the length of their own text.
    ref.textLength = 3;
    Load(Ref(c.index, c.qual, c.colon) + "Z");
    FetchReference(as, true);
    EXPECT_EQ(c.text, Text());
    EXPECT_EQ(c.numeric, ref.numeric);
    EXPECT_EQ(c.index + 1, ref.variableNumber);
    EXPECT_EQ(c.colon, ref.colon);
    EXPECT_EQ(c.qual == kNone ? kS : c.qual, ref.qualifierCode);
    EXPECT_EQ(c.qual == kNone ? Token::kPlainRef : Token::kQualRef, as.scan.tokenKind);
    EXPECT_EQ('Z', as.scan.currentChar) << "the scanner ends on the byte after the reference";
    EXPECT_EQ(c.qual == kA, ref.attributeMode);
    EXPECT_EQ(c.qual == kSA, ref.symbolAttributeMode);
    // These qualifiers also copy the variable's attributes into the result; the flags not set on
    // variable 0, such as kList, must come out false.
    if (c.qual == kS || c.qual == kNone || c.qual == kA) {
      EXPECT_TRUE(ref.paramAttributes[kPresent]);
      EXPECT_TRUE(ref.paramAttributes[kIndirect]);
      EXPECT_FALSE(ref.paramAttributes[kList]);
    }
    if (c.qual == kSA) {
      // Entries 0 and 2 are the $REL and $DEF flags set on SYM above.
      const bool expected[6] = {true, false, true, false, false, false};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], ref.symbolAttributes[i]) << i;
    }
    EXPECT_TRUE(Diagnostics().empty());
  }
}

TEST_F(ReferenceTest, DecimalTexts) {
  // Both ends of the 16-bit range are covered. -32768 is the delicate one, since its positive
  // counterpart does not fit in 16 bits, and its text needs six characters.
  const std::pair<std::int16_t, std::string> cases[] = {
      {0, "0"}, {7, "7"}, {-12, "-12"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [number, text] : cases) {
    SCOPED_TRACE(text);
    Var(0, "", number);
    Load(Colon(0, kV));
    FetchReference(as, true);
    EXPECT_EQ(text, Text());
  }
}

TEST_F(ReferenceTest, LongTextIsReadFromItsBufferAndNamesNoSymbol) {
  Var(0, "ABCDEFGHIJ", 4);
  Load(Colon(0));
  FetchReference(as, true);
  EXPECT_EQ("ABCDEFGHIJ", Text());
  Load(Colon(0, kL));
  FetchReference(as, true);
  EXPECT_EQ("10", Text());

  // A symbol name has at most six characters, so a ten-character text cannot name one. Each symbol
  // qualifier then reports 41, empties the text and leaves the preset 77 in place.
  for (int qual : {kSS, kSV, kSA, kSL}) {
    SCOPED_TRACE(qual);
    as.diag.diagnosticCount = 0;
    as.macros.ref.numeric = 77;
    Load(Colon(0, qual));
    FetchReference(as, true);
    EXPECT_EQ(std::vector<int>{41}, Diagnostics());
    EXPECT_EQ("", Text());
    EXPECT_EQ(77, as.macros.ref.numeric);
  }
  // The long text must not be cut to six characters and entered as a symbol by the failed
  // references.
  EXPECT_EQ(nullptr, Find("ABCDEF"));
}

TEST_F(ReferenceTest, SymbolQualifierCreatesAnAbsentSymbolInPassOne) {
  as.pass = 1;
  // Pass one runs without recording here, so the test judges the symbol entry itself and not any
  // codes.
  as.diag.recordingOn = false;
  Var(0, "NEWSYM");
  Load(Colon(0, kSS));
  FetchReference(as, true);
  EXPECT_EQ("", Text());
  SymbolEntry* sym = Find("NEWSYM");
  ASSERT_NE(nullptr, sym);
  EXPECT_EQ(SymbolKind::kUndefined, sym->kind);
  EXPECT_TRUE(sym->attrUndf);
  EXPECT_FALSE(sym->attrMac || sym->attrRel || sym->attrDef || sym->attrRef || sym->attrStr);
  EXPECT_EQ(0, sym->textLength);

  // A second reference finds the same entry; without producing, it is still created.
  Load(Colon(0, kSV));
  FetchReference(as, true);
  EXPECT_EQ("0", Text());
  Var(1, "OTHER");
  Load(Ref(1, kSL));
  // The false argument asks for no result, yet the symbol must still be entered.
  FetchReference(as, false);
  EXPECT_NE(nullptr, Find("OTHER"));
}

TEST_F(ReferenceTest, SymbolNamedLikeAMacroIsCreatedAsMacroName) {
  as.pass = 1;
  as.diag.recordingOn = false;
  // Follows the change of pass because the store is reset for the pass it is given. The macro must
  // be defined before the reference, as its name decides how the new symbol is marked.
  ResetMacroStore(as.macros, as.pass);
  BeginDefinition(as.macros, MakeName6("MAC"));
  EndDefinition(as.macros);
  Var(0, "MAC");
  Load(Ref(0, kSA));
  FetchReference(as, true);
  SymbolEntry* sym = Find("MAC");
  ASSERT_NE(nullptr, sym);
  EXPECT_EQ(SymbolKind::kDefined, sym->kind);
  EXPECT_TRUE(sym->attrMac);
  EXPECT_FALSE(sym->attrUndf);
  // Only entry 4, $MAC, is set.
  const bool expected[6] = {false, false, false, false, true, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], as.macros.ref.symbolAttributes[i]) << i;
}

TEST_F(ReferenceTest, SymbolQualifierInPassTwoUsesTheLookupsEntry) {
  Var(0, "FRESH");
  // The fixture's pass two applies here: the symbol is absent beforehand, and the reference must
  // still leave an undefined entry that a later search finds.
  Load(Colon(0, kSS));
  FetchReference(as, true);
  SymbolEntry* sym = Find("FRESH");
  ASSERT_NE(nullptr, sym);
  EXPECT_EQ(SymbolKind::kUndefined, sym->kind);
  EXPECT_TRUE(sym->attrUndf);
  EXPECT_EQ("", Text());
}

TEST_F(ReferenceTest, DamagedReferencesKeepThePreviousDecoding) {
  Var(0, "AB", 5);
  Var(2, "CD", 9);
  // A good reference first, so that number 3, qualifier V and value 9 are known leftovers for the
  // damaged ones to keep.
  Load(Ref(2, kV) + "Z");
  FetchReference(as, true);
  ASSERT_EQ(3, as.macros.ref.variableNumber);

  // An index byte below 0x80: the previous number and qualifier stay.
  Load(std::string("`A.") + static_cast<char>(0x81) + "Z");
  FetchReference(as, true);
  EXPECT_EQ(std::vector<int>{58}, Diagnostics());
  EXPECT_EQ(3, as.macros.ref.variableNumber);
  EXPECT_EQ(kV, as.macros.ref.qualifierCode);
  EXPECT_EQ('Z', as.scan.currentChar);
  EXPECT_EQ(9, as.macros.ref.numeric);

  as.diag.diagnosticCount = 0;
  // Damaged index with no qualifier at all. It is reported even when no result is asked for, and
  // only the grave and the bad byte are consumed.
  Load("`AZ");
  FetchReference(as, false);
  EXPECT_EQ(std::vector<int>{58}, Diagnostics());
  EXPECT_EQ('Z', as.scan.currentChar);

  // A qualifier byte not above 0x80: the variable is taken, the code stays.
  as.diag.diagnosticCount = 0;
  // 0x80 is index 0, so the variable number becomes 1. The "A" after the period is no valid code,
  // but the period alone already makes this a qualified reference.
  Load(std::string("`") + static_cast<char>(0x80) + ".AZ");
  FetchReference(as, true);
  EXPECT_EQ(std::vector<int>{58}, Diagnostics());
  EXPECT_EQ(1, as.macros.ref.variableNumber);
  EXPECT_EQ(kV, as.macros.ref.qualifierCode);
  EXPECT_EQ(Token::kQualRef, as.scan.tokenKind);
  EXPECT_EQ('Z', as.scan.currentChar);
}

TEST_F(ReferenceTest, ReferenceBeyondTheDeclaredVariablesReadsFresh) {
  // No Var call prepares index 100, so the result must be that of an untouched variable: empty
  // text and number 0.
  Load(Colon(100));
  FetchReference(as, true);
  EXPECT_EQ(101, as.macros.ref.variableNumber);
  EXPECT_EQ("", Text());
  EXPECT_EQ(0, as.macros.ref.numeric);
}

TEST_F(ReferenceTest, PrimaryValueAndResynchronisation) {
  Var(0, "AB", -3);
  LoadOperand(Ref(0, kV) + "+1 ");
  ASSERT_EQ(Token::kGrave, as.scan.tokenKind);
  EXPECT_EQ(-3, ReferencePrimary(as));
  EXPECT_EQ('+', as.scan.currentChar);
  // The token scanner works from charClass, and the bytes of a reference are not ordinary
  // characters. The class must therefore be brought up to date before scanning goes on with "+1".
  EXPECT_EQ(CharKind::kSpecial, as.scan.charClass)
      << "the character after the reference is classified";
  EXPECT_EQ(Token::kQualRef, as.scan.tokenKind);

  LoadOperand("1+" + Ref(0) + " ");
  // LoadOperand has read the 1; these two calls pass the "+" and stop on the grave.
  NextToken(as.scan, as.diag);
  NextToken(as.scan, as.diag);
  ASSERT_EQ(Token::kGrave, as.scan.tokenKind);
  EXPECT_EQ('A' + 256 * 'B', ReferencePrimary(as));
  EXPECT_EQ(CharKind::kBlank, as.scan.charClass);
}

TEST_F(ReferenceTest, ParameterAttributeLists) {
  struct Case {
    std::string list;       // after the reference X.A
    std::vector<int> set;   // X's attributes
    std::int32_t value;     // the primary's value
    std::vector<int> copy;  // the attribute copy afterwards
    bool modeAfter;         // attributeMode afterwards
    std::vector<int> diags;
    char next;  // currentChar afterwards
  };
  // A "++" list replaces the copied attributes with those it names and ends attribute mode; the
  // value stays the preset 42. An "&" list leaves the copy alone and yields 1 only if the variable
  // has every attribute named: with just kIndirect set, "&$PIND&$PNDX" gives 0. Anything but an
  // attribute keyword after the operator reports 40, and so does a missing operator, where the
  // blank has been passed and Z is next.
  const Case cases[] = {
      {"++$PIND++$PORT ", {kPresent, kList}, 42, {kIndirect, kPort}, false, {}, ' '},
      {"++$PCALL++$POPL++$PSYM++$PNDX++$PATO ",
       {},
       42,
       {kPresent, kList, kDirect, kIndexed, kAutoIncrement},
       false,
       {},
       ' '},
      {"++$PIND++NAME ", {}, 42, {kIndirect}, false, {40}, ' '},
      {"&$PIND ", {kIndirect}, 1, {kIndirect}, true, {}, ' '},
      {"&$PIND)", {kPresent}, 0, {kPresent}, true, {}, ')'},
      {"&$PIND&$PNDX ", {kIndirect, kIndexed}, 1, {kIndirect, kIndexed}, true, {}, ' '},
      {"&$PIND&$PNDX ", {kIndirect}, 0, {kIndirect}, true, {}, ' '},
      {"&" + Ref(1, kA) + " ", {kIndirect}, 0, {kIndirect}, true, {40}, '\x81'},
      {" ", {kIndirect}, 42, {kIndirect}, true, {40}, 'Z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    MacroVariable& x = Var(0, "X");
    // Needed because Var keeps the flags of the previous case.
    for (bool& a : x.attributes) a = false;
    for (int a : c.set) x.attributes[a] = true;
    as.macros.ref = ReferenceResult{};
    // An A reference does not write the number, so 42 shows up as the primary's value unless an
    // "&" test replaces it.
    as.macros.ref.numeric = 42;
    as.diag.diagnosticCount = 0;
    LoadOperand(Ref(0, kA) + c.list + "Z");
    EXPECT_EQ(c.value, ReferencePrimary(as));
    bool expected[7] = {};
    for (int a : c.copy) expected[a] = true;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(expected[i], as.macros.ref.paramAttributes[i]) << i;
    EXPECT_EQ(c.modeAfter, as.macros.ref.attributeMode);
    EXPECT_EQ(c.diags, Diagnostics());
    EXPECT_EQ(c.next, as.scan.currentChar);
  }
}

TEST_F(ReferenceTest, SymbolAttributeLists) {
  Var(0, "SYM");
  SymbolEntry* sym = Symbol("SYM");
  sym->attrRel = sym->attrDef = true;
  struct Case {
    std::string list;
    std::int32_t value;
    std::vector<int> copy;  // 0 $REL .. 5 $UNDF
    bool modeAfter;
    std::vector<int> diags;
  };
  // The rules match those for parameters, but with the symbol keywords: $PIND belongs to
  // parameters, so after an SA reference it reports 40 and the test yields 0. SYM has $REL and
  // $DEF, hence 1 for the first row and 0 once $REF is asked for.
  const Case cases[] = {
      {"&$REL&$DEF ", 1, {0, 2}, true, {}},
      {"&$REL&$REF ", 0, {0, 2}, true, {}},
      {"&$PIND ", 0, {0, 2}, true, {40}},
      {"++$STR++$MAC++$UNDF++$REF ", 42, {1, 3, 4, 5}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    as.macros.ref = ReferenceResult{};
    as.macros.ref.numeric = 42;
    as.diag.diagnosticCount = 0;
    LoadOperand(Ref(0, kSA) + c.list);
    EXPECT_EQ(c.value, ReferencePrimary(as));
    bool expected[6] = {};
    for (int a : c.copy) expected[a] = true;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], as.macros.ref.symbolAttributes[i]) << i;
    EXPECT_EQ(c.modeAfter, as.macros.ref.symbolAttributeMode);
    EXPECT_FALSE(as.macros.ref.attributeMode);
    EXPECT_EQ(c.diags, Diagnostics());
  }
  // The "++" row changed only the copy in the result. Writing through to the symbol would have set
  // $STR and cleared $REL and $DEF here.
  EXPECT_TRUE(sym->attrRel && sym->attrDef && !sym->attrStr) << "the symbol itself is unchanged";
}

}  // namespace
}  // namespace zarn
