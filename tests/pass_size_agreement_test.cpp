// Pass 1's size of a statement and the bytes pass 2 emits for it must agree for every
// operand form, valid or faulty, or every later label moves. Each case is one
// statement after a fixed prologue (no bytes) and before a label ZZ. Pass 1 alone
// gives ZZ's value, the size it counted; the whole assembly gives the bytes the
// listing shows for the statement and whether ZZ was met where pass 1 put it. Each
// case is assembled a second time as the second module of its source, where pass 2
// works from the symbols and sections read back from $TEMP.DAT.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/listing_probe.h"
#include "support/pass1_fixture.h"

namespace zarn::test {
namespace {

// LABEL is relocatable (the jump target behind), EXT external, REG5 an equated
// register, PORT5 an equated port. FWD is a near jump target ahead, FAR one out of
// reach.
constexpr const char* kPrologue =
    "       REF  EXT\n"
    "LABEL\n"
    "REG5   EQU  5\n"
    "PORT5  EQU  P5\n";
constexpr const char* kEpilogue =
    "ZZ\n"
    "FWD    NOP\n"
    "       BSS  300\n"
    "FAR    NOP\n"
    "       END\n";
constexpr const char* kConflict = "PASS1/PASS2 OPERAND CONFLICT";
// A module before the case's own makes pass 1 save every module in $TEMP.DAT.
constexpr const char* kFirstModule = "       NOP\n       END\n";

/// Operand text as written right after the mnemonic (usually starting with the
/// blank), and the sizes: pass 1's count and the bytes pass 2 lists.
struct Form {
  std::string operands;
  int pass1;
  int pass2 = -1;  // -1: the same as pass 1
};

/// The bytes of a listed object column: two hexadecimal digits per byte, a word
/// shown as four digits and its relocation mark.
int ListedBytes(const std::string& object) {
  int digits = 0;
  for (char c : object) digits += std::isxdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  return digits / 2;
}

bool HasConflict(const std::string& listing) {
  return listing.find(kConflict) != std::string::npos;
}

/// Pass 1's value of ZZ for a source made of the prologue, `body` and the epilogue.
int Pass1Location(const std::string& body) {
  Pass1Run run;
  run.RunPass1(std::string(kPrologue) + body + kEpilogue);
  const SymbolEntry* zz = run.Symbol("ZZ");
  if (zz == nullptr || zz->kind != SymbolKind::kDefined) {
    ADD_FAILURE() << "ZZ not defined by pass 1";
    return -1;
  }
  return zz->value;
}

/// One statement: pass 1's size, the listed bytes, and a conflict on ZZ exactly
/// when the two differ.
void CheckStatement(const std::string& line, int pass1, int pass2) {
  SCOPED_TRACE(line);
  EXPECT_EQ(Pass1Location(line + "\n"), pass1) << "pass 1 size";
  const std::string module = std::string(kPrologue) + line + "\n" + kEpilogue;
  for (const std::string& source : {module, kFirstModule + module}) {
    SCOPED_TRACE(source.size() > module.size() ? "second module" : "only module");
    const Outputs run = AssembleSource(source);
    const Listed got = StatementIn(run.listing, line);
    ASSERT_TRUE(got.found) << run.listing;
    EXPECT_EQ(ListedBytes(got.object), pass2) << "listed: " << got.object;
    const Listed zz = StatementIn(run.listing, "ZZ");
    ASSERT_TRUE(zz.found) << run.listing;
    const bool conflict =
        std::find(zz.diagnostics.begin(), zz.diagnostics.end(), kConflict) != zz.diagnostics.end();
    EXPECT_EQ(conflict, pass1 != pass2) << run.listing;
  }
}

void CheckForms(const std::vector<std::string>& mnemonics, const std::vector<Form>& forms) {
  for (const std::string& mnemonic : mnemonics) {
    for (const Form& f : forms) {
      CheckStatement("       " + mnemonic + f.operands, f.pass1, f.pass2 < 0 ? f.pass1 : f.pass2);
    }
  }
}

const std::vector<std::string> kNoOperand = {"NOP",  "IDLE", "EINT", "DINT", "SETC", "STSP",
                                             "RETS", "RETI", "LDSP", "TSTA", "CLRC", "TSTB"};
const std::vector<std::string> kArithmetic = {"AND", "OR",  "XOR", "ADD", "ADC", "SUB",
                                              "SBB", "MPY", "CMP", "DAC", "DSB"};
const std::vector<std::string> kBitTest = {"BTJO", "BTJZ"};
const std::vector<std::string> kOneRegister = {"DEC",  "INC", "INV", "CLR", "XCHB", "SWAP",
                                               "DECD", "RR",  "RRC", "RL",  "RLC"};
const std::vector<std::string> kPeripheralLogic = {"ANDP", "ORP", "XORP"};
const std::vector<std::string> kPeripheralTest = {"BTJOP", "BTJZP"};
const std::vector<std::string> kExtended = {"LDA", "STA", "BR", "CMPA", "CALL"};
const std::vector<std::string> kJumps = {"JMP", "JN",  "JLT", "JZ",  "JEQ", "JC",  "JHS", "JP",
                                         "JGT", "JPZ", "JGE", "JNZ", "JNE", "JNC", "JL"};

/// Two-operand forms with the sizes of MOV and of the arithmetic class. The first
/// twelve are the size table (source %n, A, B, Rn down; A, B, Rn across); the rest
/// are the substitutes: relocatable, external, port and out-of-range registers
/// count as A, a missing operand is A.
struct DualForm {
  std::string operands;
  int move;
  int arithmetic;
};

const std::vector<DualForm> kDualForms = {
    {" %7,A", 2, 2},
    {" %7,B", 2, 2},
    {" %7,R12", 3, 3},
    {" A,A", 2, 2},
    {" A,B", 1, 2},
    {" A,R12", 2, 3},
    {" B,A", 1, 1},
    {" B,B", 2, 2},
    {" B,R12", 2, 3},
    {" R9,A", 2, 2},
    {" R9,B", 2, 2},
    {" R9,R12", 3, 3},
    // Immediates of every relocation and range keep their one byte.
    {" %EXT,A", 2, 2},
    {" %LABEL,R5", 3, 3},
    {" %FWD,B", 2, 2},
    {" %-256,R5", 3, 3},
    {" %300,A", 2, 2},
    {" %,B", 2, 2},
    {" %", 2, 2},
    // Registers by equate, expression and substitute.
    {" REG5,A", 2, 2},
    {" 2+3,R4", 3, 3},
    {" R0,R1", 1, 2},
    {" R255,R2", 3, 3},
    {" PORT5,B", 1, 2},
    {" P5,R6", 2, 3},
    {" LABEL,B", 1, 2},
    {" EXT,A", 2, 2},
    {" $,R6", 2, 3},
    {" R256,B", 1, 2},
    {" -1,R7", 2, 3},
    {" B,PORT5", 1, 1},
    {" B,LABEL", 1, 1},
    {" R3,EXT", 2, 2},
    {" R3,FWD", 2, 2},  // a label ahead is relocatable in pass 2: A all the same
    {" FWD,B", 1, 2},   // not yet defined in pass 1: absolute 0, which is A
    {" EXT,B", 1, 2},
    {" 300,B", 1, 2},
    {" -1,B", 1, 2},
    {" B,300", 1, 1},
    {" REG5,B", 2, 2},
    {" (2+3),B", 2, 2},
    // Missing, extra and malformed operands.
    {"", 2, 2},
    {" R3", 2, 2},
    {" B", 1, 1},
    {" R3,", 2, 2},
    {" ,R5", 2, 3},
    {" R3 R5", 2, 2},
    {" A,B,R5", 1, 2},
    {" (R3,R5", 3, 3},
    {" *R3,B", 2, 2},
    {" @R3,B", 2, 2},
    {" R3!,B", 2, 2},
    {" R5+,B", 2, 2},  // the rest of an operand is passed over
    // Without the blank the character after the mnemonic takes its place.
    {"%5,R5", 3, 3},
    {",A,B", 1, 2},
    {"%1,A", 1, 1},  // the token after the mnemonic is stepped over: 1 (B) is the source
};

TEST(SizeAgreement, NoOperandInstructions) {
  CheckForms(kNoOperand, {
                             {"", 1},
                             {" R5,R6", 1},
                             {" %1", 1},
                             {" @X(B", 1},
                             {",A", 1},
                         });
}

TEST(SizeAgreement, MoveAndArithmetic) {
  std::vector<Form> move;
  std::vector<Form> arithmetic;
  std::vector<Form> bitTest;
  for (const DualForm& f : kDualForms) {
    move.push_back({f.operands, f.move});
    arithmetic.push_back({f.operands, f.arithmetic});
    // The bit tests are the arithmetic forms and a displacement; a missing jump
    // target still takes its byte.
    bitTest.push_back({f.operands + ",FWD", f.arithmetic + 1});
  }
  CheckForms({"MOV"}, move);
  // Pass 1 steps over an immediate token by token, pass 2 evaluates it: a reference
  // whose raw bytes take the comma (a damaged one, or one with a damaged qualifier)
  // leaves the passes at different commas, as the design has it.
  CheckForms({"MOV"}, {
                          {" %`!,R5", 3},
                          {" %`,A,R5", 2, 3},
                          {" %`\x80.,A,R5", 2, 3},
                      });
  CheckForms(kArithmetic, arithmetic);
  CheckForms(kBitTest, bitTest);
  CheckForms(kBitTest, {
                           {" %1,R5,LABEL", 4},
                           {" %1,R5,FAR", 4},
                           {" %1,R5,>100", 4},
                           {" %1,R5,EXT", 4},
                           {" %1,R5", 4},
                           {" %1,R5,", 4},
                           {" B,A,$", 2},
                           {" A,B", 3},
                       });
}

/// One register: A and B take one byte, Rn two; everything else is A.
const std::vector<Form> kRegisterForms = {
    {" A", 1},     {" B", 1},      {" R5", 2},  {" R255", 2}, {" R0", 1},    {" R1", 1},
    {" REG5", 2},  {" 1+1", 2},    {" 255", 2}, {" 256", 1},  {" PORT5", 1}, {" P5", 1},
    {" LABEL", 1}, {" EXT", 1},    {"", 1},     {" R256", 1}, {" -1", 1},    {" $", 1},
    {" A,B", 1},   {" R5,R6", 2},  {" *R5", 2}, {" %5", 2},   {" (R5", 2},   {" R5)", 2},
    {",R5", 2},    {" @R5(B)", 2},
};

TEST(SizeAgreement, SingleRegister) {
  CheckForms(kOneRegister, kRegisterForms);

  std::vector<Form> djnz;
  for (const Form& f : kRegisterForms) djnz.push_back({f.operands + ",LABEL", f.pass1 + 1});
  CheckForms({"DJNZ"}, djnz);
  CheckForms({"DJNZ"}, {
                           {" R5,FAR", 3},
                           {" R5,5", 3},
                           {" R5,EXT", 3},
                           {" R5", 3},
                           {" R5,", 3},
                           {" A,FWD", 2},
                           {" B,$", 2},
                       });

  std::vector<Form> stack = kRegisterForms;
  stack.push_back({" ST", 1});
  stack.push_back({" ST,R5", 1});
  stack.push_back({",ST", 1});
  stack.push_back({" STX", 1});
  CheckForms({"PUSH", "POP"}, stack);
}

TEST(SizeAgreement, Peripheral) {
  CheckForms({"MOVP"}, {
                           {" A,P5", 2},      {" B,P5", 2},     {" %3,P5", 3},    {" %EXT,P5", 3},
                           {" %LABEL,P5", 3}, {" %-128,P5", 3}, {" %-129,P5", 3}, {" P5,A", 2},
                           {" P5,B", 2},      {" R5,A", 2},     {" PORT5,B", 2},  {"", 2},
                           {" %3", 3},        {" P5", 2},       {" LABEL,P5", 2}, {" EXT,P5", 2},
                           {" *R5,P5", 2},    {" A,R5", 2},     {" P5,R5", 2},    {" P5,P6", 2},
                           {" A,P5,B", 2},    {"%3,P5", 2},     {" %", 3},
                       });

  const std::vector<Form> logic = {
      {" A,P5", 2},      {" B,P5", 2},  {" %3,P5", 3},   {" %EXT,P5", 3},
      {" %LABEL,P5", 3}, {" R5,P5", 2}, {" P5,P6", 2},   {" A,R5", 2},
      {" A", 2},         {"", 2},       {" %3", 3},      {" LABEL,P5", 2},
      {" PORT5,P5", 2},  {"%3,P5", 2},  {" A,PORT5", 2}, {" %>FF,P255", 3},
  };
  CheckForms(kPeripheralLogic, logic);

  std::vector<Form> test;
  for (const Form& f : logic) test.push_back({f.operands + ",FWD", f.pass1 + 1});
  test.push_back({" A,P5", 3});  // no jump target: its byte all the same
  test.push_back({" %1,P4,FAR", 4});
  test.push_back({" %1,P4,EXT", 4});
  CheckForms(kPeripheralTest, test);
}

TEST(SizeAgreement, ExtendedAddress) {
  CheckForms(kExtended,
             {
                 {" @LABEL", 3},   {" @LABEL(B)", 3}, {" @LABEL(A)", 3}, {" @LABEL(R2", 3},
                 {" @>1234(B", 3}, {" @EXT", 3},      {" @EXT+4(B)", 3}, {" @FWD", 3},
                 {" @FAR-2", 3},   {" *R3", 2},       {" *LABEL", 2},    {" *", 2},
                 {" *REG5,B", 2},  {" LABEL", 3},     {" >1234", 3},     {" (LABEL)", 3},
                 {" $", 3},        {"", 3},           {" %5", 3},        {" @LABEL,B", 3},
                 {"*R3", 3},       {"@LABEL", 3},     {" @", 3},
             });
}

TEST(SizeAgreement, Jumps) {
  CheckForms(kJumps, {
                         {" LABEL", 2},
                         {" FWD", 2},
                         {" FAR", 2},
                         {" >100", 2},
                         {" EXT", 2},
                         {"", 2},
                         {" $", 2},
                         {" FWD,A", 2},
                         {",FWD", 2},
                         {" @FWD", 2},
                     });
}

TEST(SizeAgreement, Trap) {
  CheckForms({"TRAP"}, {
                           {" 5", 1},
                           {" 23", 1},
                           {" 24", 1},
                           {" -1", 1},
                           {" EXT", 1},
                           {" LABEL", 1},
                           {"", 1},
                           {" 5,6", 1},
                       });
}

TEST(SizeAgreement, DoubleMove) {
  CheckForms({"MOVD"}, {
                           {" %>1234,R5", 4},
                           {" %LABEL,R5", 4},
                           {" %EXT,R5", 4},
                           {" %1(B),R5", 4},
                           {" %LABEL(B),R5", 4},
                           {" %1(A),R5", 4},
                           {" %1(B,R5", 4},
                           {" %5", 4},
                           {" %", 4},
                           {" R4,R5", 3},
                           {" A,R5", 3},
                           {" PORT5,R5", 3},
                           {" *R4,R5", 3},
                           {" R4", 3},
                           {"", 3},
                           {"%5,R5", 3},
                           // Pass 1 counts an operand with the at sign as a 16-bit
                           // value; pass 2 reads it as a register.
                           {" @LABEL,R5", 4, 3},
                           {" @LABEL(B),R5", 4, 3},
                       });
}

TEST(SizeAgreement, DataDirectives) {
  std::string items = "1";
  for (int i = 1; i < 52; ++i) items += ",1";  // 52 values fill the line
  CheckForms({"BYTE"}, {
                           {" 1,2,3", 3},
                           {"", 1},
                           {" 1,,3", 3},
                           {" 1,", 2},
                           {" ,", 2},
                           {" 1, 2", 2},
                           {" ',',1", 2},
                           {" 'A,B',2", 2},
                           {" (1,2)", 2},
                           {" 300,-129", 2},
                           {" EXT,LABEL", 2},
                           {" 1!2,3", 2},
                           {" #1,2", 2},
                           {" " + items, 52},
                           {",1", 1},
                       });
  CheckForms({"DATA"}, {
                           {" 1,2", 4},
                           {"", 2},
                           {" 1,,3", 6},
                           {" LABEL,EXT+2,FWD", 6},
                           {" 70000,-40000", 4},
                           {" (1,2)", 4},
                           {" " + items, 104},
                       });
}

TEST(SizeAgreement, TextDirective) {
  const std::string x52(52, 'X');
  // An unclosed string runs to column 115: starting its quote in column 82 leaves
  // 33 characters, within what one statement holds.
  const std::string late = "       TEXT" + std::string(70, ' ') + "'ABCDEFGHIJ";
  CheckForms({"TEXT"}, {
                           {" 'ABC'", 3},
                           {" 'IT''S'", 4},
                           {" ''", 0},
                           {" ''''", 1},
                           {" 'A'''", 2},
                           {" -'AB'", 2},
                           {" -''", 0},
                           {" 'A B  C'", 6},
                           {" 'AB'C", 2},
                           {" ABC", 0},
                           {" -ABC", 0},
                           {"'AB'", 0},  // the constant 'AB' takes the blank's place
                           {" '" + x52 + "'", 52},
                           {" '" + x52 + "Y'", 53},
                           // Pass 1 counts a longer string in full, pass 2 takes 53.
                           {" '" + x52 + "YZZ'", 55, 53},
                           {" 'AB", 102, 53},
                       });
  CheckStatement(late, 33, 33);
}

TEST(SizeAgreement, UnknownMnemonicsAddNothing) {
  for (const char* line : {"       FOO  1,2", "       $VAR X", "       $ENDIF", "       123",
                           "       +NOP", "       BTJOPX %1,P4,FWD"}) {
    CheckStatement(line, 0, 0);  // BTJOPX: all six characters are compared
  }
}

/// A few statements, then ZZ: pass 1 puts ZZ at `value` (absolute or in the section
/// of `kind`), and pass 2 meets every label where pass 1 put it.
struct PlacementCase {
  std::string lines;
  int value;
  bool absolute;
  SectionKind kind = SectionKind::kProgram;
  std::string common = "";
};

void CheckPlacements(const std::vector<PlacementCase>& cases) {
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.lines);
    Pass1Run run;
    run.RunPass1(std::string(kPrologue) + c.lines + kEpilogue);
    EXPECT_TRUE(run.IsLabel("ZZ", c.value, c.absolute ? nullptr : run.Section(c.kind, c.common)));
    const std::string module = std::string(kPrologue) + c.lines + kEpilogue;
    EXPECT_FALSE(HasConflict(AssembleSource(module).listing)) << "only module";
    EXPECT_FALSE(HasConflict(AssembleSource(kFirstModule + module).listing)) << "second module";
  }
}

TEST(SizeAgreement, ReservationsAndAlignment) {
  CheckPlacements({
      {"       BSS  4\n", 4, false},
      {"       BSS  0\n", 0, false},
      {"       BSS  -2\n", 0, false},
      {"       BSS  >FFFF\n", 65535, false},
      {"       BSS  >10000\n", 0, false},
      {"       BSS  LABEL\n", 0, false},
      {"       BSS  EXT\n", 0, false},
      {"       BSS  FWD\n", 0, false},
      {"       BSS  4,5\n", 4, false},
      {"       NOP\n       BSS  >FFFF\n", 1, false},
      {"BLK    BSS  4\n", 4, false},
      {"BLK    BES  4\n", 4, false},
      {"BLK    BES  -4\n", 0, false},
      {"BLK    BES  FWD\n", 0, false},
      {"       EVEN\n", 0, false},
      {"       BYTE 1\n       EVEN\n", 2, false},
      {"       BYTE 1\nE      EVEN\n", 2, false},
      {"       BYTE 1\n       DATA 2\n       EVEN\n       BYTE 3\n", 5, false},
      {"       BYTE 1\n       EVEN 5\n", 2, false},
  });
}

TEST(SizeAgreement, OriginsAndSections) {
  CheckPlacements({
      {"       AORG >100\n       NOP\n", 0x101, true},
      {"       AORG\n", 0, true},
      {"       AORG >100\n       BYTE 1,2\n       RORG\n       NOP\n       AORG\n", 0x102, true},
      {"       AORG LABEL\n       NOP\n", 1, false},
      {"       AORG FWD\n", 0, false},
      {"       AORG EXT\n", 0, false},
      {"       AORG >100,5\n", 0x100, true},
      {"       NOP\n       AORG >10\n       RORG 5\n", 5, false},
      {"       NOP\n       NOP\n       AORG >10\n       NOP\n       RORG\n", 2, false},
      {"       RORG LABEL+3\n", 3, false},
      {"       RORG FWD\n       NOP\n", 1, false},
      {"       RORG EXT\n", 0, false},
      {"       DORG 10\n       NOP\n", 11, true},
      {"       DORG LABEL+2\n       NOP\n", 3, false},
      {"       DORG EXT\n", 0, false},
      {"       DORG\n", 0, false},
      {"       DORG FWD\n", 0, false},
      {"       DORG >10\n       NOP\n       RORG\n", 0, false},
      {"       DSEG\n       BYTE 1\n       PSEG\n       NOP\n       DSEG\n", 1, false,
       SectionKind::kData},
      {"       DSEG\n       DATA 1\nD      DEND\n", 0, false},
      {"       CSEG 'C1'\n       DATA 1\n       CEND\n       CSEG 'C1'\n", 2, false,
       SectionKind::kCommon, "C1"},
      {"       CSEG\n       TEXT 'ABC'\n       CSEG '$BLANK'\n", 3, false, SectionKind::kCommon,
       "$BLANK"},
      {"       CSEG '$DATA'\n       BSS  7\n       PSEG\n       DSEG\n", 7, false,
       SectionKind::kData},
  });
}

TEST(SizeAgreement, LabelsPastHalfTheAddressSpaceInALaterModule) {
  // Pass 1 holds labels unsigned; a later module's pass 2 reads them back from
  // $TEMP.DAT and must take L2-L1 as 8, not as a difference across the sign.
  const std::string module =
      "       BSS  >7FFC\n"
      "L1     NOP\n"
      "       BSS  7\n"
      "L2     NOP\n"
      "       BSS  L2-L1\n"
      "       BYTE L2-L1\n"
      "ZZ     NOP\n"
      "       END\n";
  for (const std::string& source : {module, kFirstModule + module}) {
    SCOPED_TRACE(source.size() > module.size() ? "second module" : "only module");
    const Outputs run = AssembleSource(source);
    const Listed reserve = StatementIn(run.listing, "       BSS  L2-L1");
    ASSERT_TRUE(reserve.found) << run.listing;
    EXPECT_TRUE(reserve.diagnostics.empty());
    const Listed byte = StatementIn(run.listing, "       BYTE L2-L1");
    EXPECT_EQ(byte.object, "08");
    EXPECT_TRUE(byte.diagnostics.empty());
    const Listed zz = StatementIn(run.listing, "ZZ     NOP");
    EXPECT_EQ(zz.location, "800E");
    EXPECT_TRUE(zz.diagnostics.empty());
  }
}

// The port flag of an equate is 1 only for a port value, never the low byte of a
// section id: pass 2 of the 128th module gives its program section the id 257, and
// D below must still read as a register there, as pass 1 counted INC D.
TEST(SizeAgreement, EquatedDifferenceIsNoPortInAnyModule) {
  std::string source;
  for (int i = 0; i < 127; ++i) source += kFirstModule;
  source +=
      "L1     NOP\n"
      "       NOP\n"
      "L2     NOP\n"
      "D      EQU  L2-L1\n"
      "       INC  D\n"
      "ZZ     NOP\n"
      "       END\n";
  const Outputs run = AssembleSource(source);
  const Listed inc = StatementIn(run.listing, "       INC  D");
  ASSERT_TRUE(inc.found);
  EXPECT_EQ(inc.object, "D3 02");
  EXPECT_TRUE(inc.diagnostics.empty());
  EXPECT_FALSE(HasConflict(run.listing));
}

// A grave accent outside a macro body is a damaged reference: it keeps the variable
// and qualifier of the reference before it. Pass 2 starts with the state pass 1
// ended with (the $ASG below names a variable past the table), so the POP that pass
// 1 read as POP A takes a register form in pass 2. That is reported on the label
// after it and does not stop the run, not even with the size check on.
TEST(SizeAgreement, DamagedReferenceReadsTheStateOfTheReferenceBefore) {
  const Outputs run = AssembleSource(
      "       POP  `\n"
      "ZZ     NOP\n"
      "TALLY  $MACRO\n"
      "       $ASG 5 F \xD7\xB1\n"
      "       $END\n"
      "       TALLY D\n"
      "       END\n");
  const Listed pop = StatementIn(run.listing, "       POP  `");
  ASSERT_TRUE(pop.found) << run.listing;
  EXPECT_EQ(pop.diagnostics, std::vector<std::string>{"MACRO PROGRAM ERROR 5"});
  EXPECT_EQ(ListedBytes(pop.object), 2) << pop.object;
  const Listed zz = StatementIn(run.listing, "ZZ     NOP");
  EXPECT_EQ(zz.location, "0002");
  EXPECT_EQ(zz.diagnostics, std::vector<std::string>{kConflict});
}

}  // namespace
}  // namespace zarn::test
