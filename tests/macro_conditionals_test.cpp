// $IF conditions, $ASG assignments and the $IF / $ELSE / $ENDIF stack of one
// expansion, on encoded operand lines as the expansion presents them.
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

// Variables of the macro under test, by VariableIndex.
enum : int { X = 0, Y = 1, VA = 2, VB = 3, P = 4, T = 5, N = 6, LONG = 7 };

// Fixture with a single variable table installed as the current one, so the conditions and
// assignments under test read and write `table` directly. Pass 2 with recording on makes every
// diagnostic they record visible to `Diagnostics`.
class MacroDirectiveTest : public ::testing::Test {
 protected:
  MacroDirectiveTest() : host(test::MakeHost()), as(host) {
    InitSymbolTable(as.symbols);
    as.pass = 2;
    as.diag.recordingOn = true;
    // Six blanks are the padded form of a short text. T gets no `Var` call below, so this is the
    // text it holds until a test assigns to it.
    for (MacroVariable& v : table.entry) v.text.assign(6, ' ');
    as.macros.currentTable = &table;
    Var(X, "AB", 3);
    // Y shares the text of X but not its number (0 against 3), so a test can tell a comparison of
    // texts from one of numbers.
    Var(Y, "AB", 0);
    Var(VA, "", 1);
    Var(VB, "", 2);
    Var(P, "*R5", 0).attributes[kIndirect] = true;
    Var(N, "LOOP1");
    Var(LONG, "LONGNAME", 0);
  }

  // Sets text, length, storage and number together, because they have to agree: "AB" gives length
  // 2, storage 1 and a text padded to six, while "LONGNAME" gives length 8, storage 2 and no
  // padding. Attributes are left as they were; the returned reference lets the caller set them.
  MacroVariable& Var(int index, const std::string& text, std::int16_t number = 0) {
    MacroVariable& v = table.entry[index];
    v.length = static_cast<int>(text.size());
    v.storage = text.size() > 6 ? 2 : 1;
    v.text = text;
    if (v.storage == 1) v.text.resize(6, ' ');
    v.number = number;
    return v;
  }

  // Cuts the stored text at `length`, so the padding of a short text never reaches a comparison:
  // "AB" plus four blanks with length 2 answers "AB".
  std::string TextOf(int index) const {
    const MacroVariable& v = table.entry[index];
    return v.text.substr(0, static_cast<std::size_t>(v.length));
  }

  SymbolEntry* Find(const std::string& name) { return test::FindSymbol(as, name); }

  /// The operand field of a directive line, scanner on its first character (raw).
  void LoadOperand(const std::string& operand) {
    LoadLine(as.scan, operand);
    NextRawChar(as.scan);
  }

  // Unlike `LoadOperand`, this reads the first token before the call, since `EvaluateCondition`
  // starts from a token already scanned. `DoIf` and `AssignVariable` are handed only the raw first
  // character.
  bool Condition(const std::string& operand) {
    LoadLine(as.scan, operand);
    NextChar(as.scan);
    NextToken(as.scan, as.diag);
    return EvaluateCondition(as);
  }

  std::vector<int> Diagnostics() const { return test::RecordedCodes(as.diag); }

  MemoryHost host;
  Assembly as;
  VariableTable table;
};

TEST_F(MacroDirectiveTest, Conditions) {
  struct Case {
    std::string condition;
    bool result;
    std::vector<int> diags;
  };
  // The numbers come from the constructor: X is 3, Y is 0, VA is 1 and VB is 2. For the text
  // cases, "AB" packed with its first character low is 0x4241, which is 16961, whereas the
  // constant 'AB' is 0x4142, so the two differ. An expression without a comparison holds when it
  // is not zero.
  const Case cases[] = {
      {Ref(X, kV) + ">2", true, {}},
      {Ref(X, kV) + "#=3", false, {}},
      {Ref(X, kV) + "=3", true, {}},
      {Ref(X, kV) + "<3", false, {}},
      {Ref(X, kV) + "<4", true, {}},
      {Ref(X, kV) + "-4>-2", true, {}},
      {Ref(X, kV) + "-4<-2", false, {}},
      // Plain X packs its first character low, a character constant packs it high.
      {Ref(X) + "='AB'", false, {}},
      {Ref(X) + "=16961", true, {}},
      {Ref(X) + "=" + Ref(Y), true, {}},
      {"(" + Ref(VA, kV) + "=1)&(" + Ref(VB, kV) + "=2)", true, {}},
      {Ref(VA, kV) + "=1&" + Ref(VB, kV) + "=2", true, {}},
      {Ref(VA, kV) + "=1&" + Ref(VB, kV) + "=3", false, {}},
      {Ref(VA, kV) + "=0++" + Ref(VB, kV) + "=2", true, {}},
      // Left to right: (VA=1 or VB=5) and X=0, not VA=1 or (VB=5 and X=0).
      {Ref(VA, kV) + "=1++" + Ref(VB, kV) + "=5&" + Ref(X, kV) + "=0", false, {}},
      {"--" + Ref(X, kV) + "=0", true, {}},
      {"--" + Ref(X, kV) + "=3", false, {}},
      {"--(" + Ref(X, kV) + "=3)", false, {}},
      // An expression alone is not combined with a pending operator.
      {"--" + Ref(X, kV), true, {40}},
      {Ref(X, kV), true, {}},
      {Ref(Y, kV), false, {}},
      {Ref(X, kV) + " TRAILING", true, {}},
      // A "(" after a comparison is a nested condition that replaces it.
      {Ref(X, kV) + "=(" + Ref(VA, kV) + "=1)", true, {}},
      {Ref(P, kA) + "&$PIND", true, {}},
      {Ref(P, kA) + "&$PNDX", false, {}},
      {Ref(P, kA) + "&$PIND&$PNDX", false, {}},
      {Ref(P, kA) + "&" + Ref(X, kA), false, {40}},
      {"(" + Ref(P, kA) + "&$PIND)&" + Ref(X, kV) + "=3", true, {}},
      {Ref(VA, kV) + "=1&&" + Ref(VB, kV) + "=2", true, {40}},
      {"----" + Ref(X, kV) + "=3", false, {40}},
      {"(" + Ref(VA, kV) + "=1", true, {36}},
      // The evaluator of the (absent) left value records kInvalidSymbol once more.
      {")", false, {20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "condition #" << (&c - cases));
    // The count runs on across evaluations, so without this reset the codes of a faulty case would
    // turn up in the cases after it.
    as.diag.diagnosticCount = 0;
    EXPECT_EQ(c.result, Condition(c.condition));
    EXPECT_EQ(c.diags, Diagnostics());
    // Checked for the faulty conditions too: an evaluation that ends in a diagnostic must still
    // leave condition mode, or later expressions would be read under it.
    EXPECT_FALSE(as.eval.conditionMode);
    EXPECT_FALSE(as.macros.ref.attributeMode) << "a left value that set it clears it";
  }
}

TEST_F(MacroDirectiveTest, ConditionClearsALeftOverAttributeMode) {
  // Stands for a flag left behind by an earlier reference. The comparison must still see the
  // number 3.
  as.macros.ref.attributeMode = true;
  EXPECT_TRUE(Condition(Ref(X, kV) + "=3"));
  EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(MacroDirectiveTest, StringValues) {
  struct Case {
    std::string operand;
    std::string text;
  };
  // T is reused, so the order matters: the seven characters of "LOOP1AB" need storage 2, and the
  // shorter values after it must bring T back to storage 1 with blank padding. "ABABCD" is the
  // longest text that still fits storage 1.
  const Case cases[] = {
      {"'IT''S' TO " + Ref(T), "IT'S"},
      {"'AB'" + Colon(X) + "'CD' TO " + Ref(T), "ABABCD"},
      {Colon(N) + Colon(X) + " TO " + Ref(T), "LOOP1AB"},
      {"'A B'   TO   " + Ref(T), "A B"},
      {"'' TO " + Ref(T), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    as.diag.diagnosticCount = 0;
    LoadOperand(c.operand);
    AssignVariable(as);
    EXPECT_TRUE(Diagnostics().empty());
    const MacroVariable& t = table.entry[T];
    EXPECT_EQ(c.text, TextOf(T));
    EXPECT_EQ(c.text.size() > 6 ? 2 : 1, t.storage);
    if (t.storage == 1) {
      EXPECT_EQ(6u, t.text.size()) << "short texts stay blank-padded";
    }
  }
}

TEST_F(MacroDirectiveTest, StringValueKeepsAtMost116Characters) {
  std::string hundred(100, 'Q');
  Var(LONG, hundred);
  // The pieces add up to 1 + 100 + 100 = 201 characters. The cut at 116 falls inside the second
  // reference, of which only 15 characters are kept.
  LoadOperand("'A'" + Colon(LONG) + Colon(LONG) + " TO " + Ref(T));
  AssignVariable(as);
  EXPECT_EQ("A" + std::string(115, 'Q'), TextOf(T));
  EXPECT_EQ(116, table.entry[T].length);
}

TEST_F(MacroDirectiveTest, UnqualifiedTargetTakesNumberTextAndAttributes) {
  MacroVariable& p = table.entry[P];
  // A number other than the 0 given by the constructor shows that it is copied along with the
  // text, and not just left at a default.
  p.number = 12;
  LoadOperand(Colon(P) + " TO " + Ref(T));
  AssignVariable(as);
  const MacroVariable& t = table.entry[T];
  EXPECT_EQ("*R5", TextOf(T));
  EXPECT_EQ(12, t.number);
  EXPECT_TRUE(t.attributes[kIndirect]);
  EXPECT_FALSE(t.attributes[kPresent]);
}

TEST_F(MacroDirectiveTest, ExpressionValues) {
  // The text is the one left by the last reference evaluated: here none in the line.
  as.macros.ref.textLength = 2;
  as.macros.ref.text[0] = 'Z';
  as.macros.ref.text[1] = 'W';
  LoadOperand("5 TO " + Ref(T));
  AssignVariable(as);
  EXPECT_EQ(5, table.entry[T].number);
  EXPECT_EQ("ZW", TextOf(T));

  // Counting: X.V+1 TO X.V changes only the number.
  LoadOperand(Ref(X, kV) + "+1 TO " + Ref(X, kV));
  // X starts at 3, so the count becomes 4.
  AssignVariable(as);
  EXPECT_EQ(4, table.entry[X].number);
  EXPECT_EQ("AB", TextOf(X));

  // The low 16 bits of the value.
  LoadOperand("65537 TO " + Ref(T, kV));
  AssignVariable(as);
  // 65537 is 0x10001; its low 16 bits are 1.
  EXPECT_EQ(1, table.entry[T].number);
  // The count was not reset in this test, so a list holding only 21 also proves that the two
  // assignments before recorded nothing.
  EXPECT_EQ(std::vector<int>{21}, Diagnostics());
}

TEST_F(MacroDirectiveTest, QualifiedTargets) {
  MacroVariable& t = table.entry[T];
  // The list attribute and the number 7 are there to be preserved: each assignment below may
  // change only the part its qualifier names.
  Var(T, "OLD", 7).attributes[kList] = true;

  LoadOperand("'NEW' TO " + Ref(T, kS));
  AssignVariable(as);
  EXPECT_EQ("NEW", TextOf(T));
  EXPECT_EQ(7, t.number);
  EXPECT_TRUE(t.attributes[kList]);

  // With the L qualifier the assignment is accepted without a diagnostic but changes neither text
  // nor number.
  LoadOperand("'X' TO " + Ref(T, kL));
  AssignVariable(as);
  EXPECT_EQ("NEW", TextOf(T));
  EXPECT_EQ(7, t.number);

  LoadOperand(Ref(P, kA) + "++$PIND++$PORT TO " + Ref(T, kA));
  AssignVariable(as);
  EXPECT_TRUE(t.attributes[kList]) << "A ORs the listed attributes in";
  EXPECT_TRUE(t.attributes[kIndirect]);
  EXPECT_TRUE(t.attributes[kPort]);
  EXPECT_FALSE(t.attributes[kPresent]);
  EXPECT_EQ(7, t.number);
  EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(MacroDirectiveTest, SymbolTargets) {
  // The target is the symbol named by the text of N, here LOOP1, and not N itself. Eleven
  // characters exceed six, hence storage 2.
  LoadOperand("'HELLO WORLD' TO " + Ref(N, kSS));
  AssignVariable(as);
  SymbolEntry* sym = Find("LOOP1");
  ASSERT_NE(nullptr, sym);
  EXPECT_TRUE(sym->attrStr);
  EXPECT_EQ(11, sym->textLength);
  EXPECT_EQ(2, sym->textStorage);
  EXPECT_EQ("HELLO WORLD", sym->text.substr(0, 11));

  LoadOperand("'HI' TO " + Ref(N, kSS));
  AssignVariable(as);
  // The same entry is read through the pointer found earlier; a shorter value must shrink the
  // length and return the text to its padded form.
  EXPECT_EQ(2, sym->textLength);
  EXPECT_EQ(1, sym->textStorage);
  EXPECT_EQ("HI    ", sym->text);

  LoadOperand("-2 TO " + Ref(N, kSV));
  AssignVariable(as);
  // The symbol value is the 16-bit pattern of -2, read as unsigned.
  EXPECT_EQ(0xFFFE, sym->value);

  // Set by hand so that the check below can show attributes being added to those present.
  // `attrStr` is still on from the string assignments above.
  sym->attrDef = true;
  LoadOperand(Ref(X, kSA) + "++$REL++$REF TO " + Ref(N, kSA));
  AssignVariable(as);
  EXPECT_TRUE(sym->attrRel && sym->attrRef && sym->attrDef && sym->attrStr);
  EXPECT_FALSE(sym->attrMac);

  // SL assigns nothing but creates the symbol named by the text.
  Var(T, "NEWONE");
  LoadOperand("'X' TO " + Ref(T, kSL));
  AssignVariable(as);
  SymbolEntry* created = Find("NEWONE");
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(0, created->textLength);
  EXPECT_FALSE(created->attrStr);
  EXPECT_EQ("NEWONE", TextOf(T));
  EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(MacroDirectiveTest, LongTextNamesNoSymbolTarget) {
  // LONGNAME has eight characters, too many for a symbol name. The assignment is refused with 41,
  // and no symbol is created under the first six characters.
  LoadOperand("'X' TO " + Ref(LONG, kSS));
  AssignVariable(as);
  EXPECT_EQ(std::vector<int>{41}, Diagnostics());
  EXPECT_EQ(nullptr, Find("LONGNA"));
  EXPECT_EQ("LONGNAME", TextOf(LONG));
}

TEST_F(MacroDirectiveTest, MalformedAssignmentsRecordSyntaxError) {
  const std::string cases[] = {
      "'X' TO " + Colon(T),  // a target between colons is refused
      "'X' INTO " + Ref(T), "'X' TO T", "'X'", "5",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    as.diag.diagnosticCount = 0;
    // Restored for every case, with a text and number that none of the operands could produce, so
    // even a partly performed assignment would show.
    Var(T, "KEEP", 9);
    LoadOperand(c);
    AssignVariable(as);
    EXPECT_EQ(std::vector<int>{40}, Diagnostics());
    EXPECT_EQ("KEEP", TextOf(T));
    EXPECT_EQ(9, table.entry[T].number);
  }
}

/// Drives the conditional stack as an expansion does, one directive per call.
class ConditionalStackTest : public MacroDirectiveTest {
 protected:
  // Answers the `end` flag, by which a directive tells the expansion to stop; false means it goes
  // on. Whether the following lines are skipped is a separate matter, held in `cond`.
  bool If(const std::string& condition) {
    LoadOperand(condition);
    bool end = false;
    DoIf(as, cond, end);
    return end;
  }
  bool Else() {
    bool end = false;
    DoElse(as.diag, cond, end);
    return end;
  }
  bool Endif() {
    bool end = false;
    DoEndif(as.diag, cond, end);
    return end;
  }
  // Carried from one directive to the next within a test. Each test gets a new fixture and so
  // starts with no open level.
  ConditionalState cond;
};

TEST_F(ConditionalStackTest, BranchesAndNesting) {
  EXPECT_FALSE(If(Ref(X, kV) + ">2"));
  EXPECT_FALSE(cond.Skipping());
  EXPECT_FALSE(Else());
  EXPECT_TRUE(cond.Skipping());
  // Nested in a false branch: not evaluated, so a faulty condition records nothing.
  EXPECT_FALSE(If(")"));
  EXPECT_TRUE(cond.Skipping());
  // The inner $ELSE must not switch lines back on, because the enclosing branch is false. Only
  // closing the outer level ends the skipping.
  EXPECT_FALSE(Else());
  EXPECT_TRUE(cond.Skipping());
  EXPECT_FALSE(Endif());
  EXPECT_TRUE(cond.Skipping());
  EXPECT_FALSE(Endif());
  EXPECT_FALSE(cond.Skipping());
  EXPECT_EQ(0, cond.level);

  // Now the outer condition is false and its $ELSE is the live branch, so the second nested $IF is
  // evaluated for real.
  EXPECT_FALSE(If(Ref(X, kV) + "#=3"));
  EXPECT_TRUE(cond.Skipping());
  EXPECT_FALSE(If(")"));
  EXPECT_FALSE(Else());
  EXPECT_TRUE(cond.Skipping()) << "the else of a nested $IF in a false branch";
  EXPECT_FALSE(Endif());
  EXPECT_FALSE(Else());
  EXPECT_FALSE(cond.Skipping());
  EXPECT_FALSE(If(Ref(VA, kV) + "=1"));
  EXPECT_FALSE(cond.Skipping());
  EXPECT_FALSE(Endif());
  EXPECT_FALSE(cond.Skipping());
  EXPECT_FALSE(Endif());
  // The condition ")" records 20 twice when evaluated, so an empty list proves that neither nested
  // one was.
  EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ConditionalStackTest, FaultyConditionStillOpensALevel) {
  EXPECT_FALSE(If(")"));
  EXPECT_EQ((std::vector<int>{20, 20}), Diagnostics());
  // The level is opened as for a false condition, which leaves a later $ENDIF something to close.
  EXPECT_EQ(1, cond.level);
  EXPECT_TRUE(cond.Skipping());
}

TEST_F(ConditionalStackTest, FortyFourLevelsAndTheFortyFifth) {
  for (int i = 1; i <= kMaxIfLevel; ++i) {
    ASSERT_FALSE(If("1")) << i;
  }
  EXPECT_EQ(44, cond.level);
  EXPECT_TRUE(Diagnostics().empty());
  // One level beyond `kMaxIfLevel` ends the expansion and records 52. The condition "1" keeps
  // every branch live, so all the levels before it were opened by evaluated conditions.
  EXPECT_TRUE(If("1"));
  EXPECT_EQ(std::vector<int>{52}, Diagnostics());
}

TEST_F(ConditionalStackTest, SecondElseEndsTheExpansionSilently) {
  EXPECT_FALSE(If("0"));
  EXPECT_FALSE(Else());
  EXPECT_TRUE(Else());
  EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ConditionalStackTest, DirectivesWithoutIf) {
  EXPECT_FALSE(Else()) << "a lone $ELSE records 53 and goes on";
  EXPECT_EQ(std::vector<int>{53}, Diagnostics());
  // Without the reset the 53 of the lone $ELSE would be counted with that of the $ENDIF.
  as.diag.diagnosticCount = 0;
  EXPECT_TRUE(Endif()) << "a lone $ENDIF ends the expansion";
  EXPECT_EQ(std::vector<int>{53}, Diagnostics());
}

}  // namespace
}  // namespace zarn
