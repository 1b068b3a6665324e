// Instruction encoding, one whole assembly per case: the bytes the listing shows for
// the instruction, its diagnostics, and that pass 1 gave it the same length (a label
// after it must not move).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/listing_probe.h"

namespace zarn::test {
namespace {

// Drives the assembler end to end and compares what it prints with hand-written expectations. Most
// tests are tables of these cases: CheckAll hands them one by one to Check, which builds a tiny
// program around the instruction, assembles it, and looks up the statement in the listing by its
// source text. The object string is the listed text, so its spacing matters: bytes stand apart,
// 16-bit values stay together, and an apostrophe follows a relocatable one. The last tests call
// AssembleSource themselves, because they expect a conflict on the next label or look into the
// object output.
struct EncodingCase {
  std::string before;  // lines placed before the instruction
  std::string line;    // the instruction line, as listed (further lines may follow)
  std::string object;  // expected object column(s)
  std::vector<std::string> diagnostics;
};

/// Assembles `before`, the instruction, then a label line whose value pass 2 checks
/// against pass 1.
void Check(const EncodingCase& c) {
  SCOPED_TRACE(c.line);
  // ZZEND directly follows the instruction, so cases can also use it as a jump target with
  // displacement 0. The label stands alone on its line and adds no bytes of its own.
  const std::string source = c.before + c.line + "\nZZEND\n       END\n";
  const Outputs run = AssembleSource(source);
  // A case may carry further lines after the instruction.
  const Listed got = StatementIn(run.listing, c.line.substr(0, c.line.find('\n')));
  // A failed ASSERT leaves only this function, so CheckAll still goes on to the remaining cases.
  // The trace above tells which one failed.
  ASSERT_TRUE(got.found) << run.listing;
  EXPECT_EQ(c.object, got.object);
  EXPECT_EQ(c.diagnostics, got.diagnostics);
  // The label carries a diagnostic when pass 2 reaches it at another address than pass 1 gave it.
  // An empty list therefore proves equal lengths, even for cases whose instruction is itself in
  // error.
  const Listed after = StatementIn(run.listing, "ZZEND");
  ASSERT_TRUE(after.found);
  EXPECT_TRUE(after.diagnostics.empty()) << "pass 1 sized the instruction differently";
}

void CheckAll(const std::vector<EncodingCase>& cases) {
  for (const auto& c : cases) Check(c);
}

// The source operand comes first. A,A and B,B have no opcode of their own and use the
// store-to-register form with register 0 or 1, giving D0 00 and D1 01. With two registers the
// source number is also written first, so R3,R5 becomes 42 03 05. A symbol equated to 20 serves as
// register 20, hex 14.
TEST(EncoderForms, MoveEveryOperandPair) {
  CheckAll({
      {"", "       MOV  A,A", "D0 00", {}},
      {"", "       MOV  A,B", "C0", {}},
      {"", "       MOV  A,R5", "D0 05", {}},
      {"", "       MOV  B,A", "62", {}},
      {"", "       MOV  B,B", "D1 01", {}},
      {"", "       MOV  B,R5", "D1 05", {}},
      {"", "       MOV  R3,A", "12 03", {}},
      {"", "       MOV  R3,B", "32 03", {}},
      {"", "       MOV  R3,R5", "42 03 05", {}},
      {"", "       MOV  %5,A", "22 05", {}},
      {"", "       MOV  %5,B", "52 05", {}},
      {"", "       MOV  %5,R7", "72 05 07", {}},
      {"", "       MOV  R255,R0", "12 FF", {}},
      {"REG    EQU  20\n", "       MOV  REG,A", "12 14", {}},
  });
}

// The high digit selects the operand pair and the low digit the operation: ADD ends in 8, AND in 3
// and DSB in F. Unlike MOV, these have no short form from A to a register, so A,R5 is written as
// register 0 to register 5, 48 00 05.
TEST(EncoderForms, ArithmeticEveryOperandPair) {
  // ADD has base 08; an accumulator source is register 0 or 1 of the register form.
  CheckAll({
      {"", "       ADD  A,A", "18 00", {}},
      {"", "       ADD  A,B", "38 00", {}},
      {"", "       ADD  A,R5", "48 00 05", {}},
      {"", "       ADD  B,A", "68", {}},
      {"", "       ADD  B,B", "38 01", {}},
      {"", "       ADD  B,R5", "48 01 05", {}},
      {"", "       ADD  R3,A", "18 03", {}},
      {"", "       ADD  R3,B", "38 03", {}},
      {"", "       ADD  R3,R5", "48 03 05", {}},
      {"", "       ADD  %5,A", "28 05", {}},
      {"", "       ADD  %5,B", "58 05", {}},
      {"", "       ADD  %3,R6", "78 03 06", {}},
      {"", "       AND  %>F0,A", "23 F0", {}},
      {"", "       DSB  R9,B", "3F 09", {}},
  });
}

// Jumping to $ must go back over the whole instruction, so the last byte also proves its length:
// FC is -4 for the four-byte form, FD is -3 and FE is -2.
TEST(EncoderForms, BitTestAndJump) {
  // The displacement counts from the end of the instruction; $ is its first byte.
  CheckAll({
      {"", "       BTJO %1,R5,$", "76 01 05 FC", {}},
      {"", "       BTJZ B,A,$", "67 FE", {}},
      {"", "       BTJO A,R5,$", "46 00 05 FC", {}},
      {"", "       BTJZ R2,B,$", "37 02 FD", {}},
  });
}

// The high digit is B for A, C for B and D for a numbered register, which adds a byte for its
// number. PUSH ST and POP ST fall outside this pattern and have single-byte opcodes of their own.
TEST(EncoderForms, SingleRegisterForms) {
  CheckAll({
      {"", "       INC  A", "B3", {}},
      {"", "       INC  B", "C3", {}},
      {"", "       INC  R5", "D3 05", {}},
      {"", "       CLR  R255", "D5 FF", {}},
      {"", "       RLC  B", "CF", {}},
      {"", "       DJNZ R5,$", "DA 05 FD", {}},
      {"", "       DJNZ A,$", "BA FE", {}},
      {"", "       DJNZ B,$", "CA FE", {}},
      {"", "       PUSH ST", "0E", {}},
      {"", "       POP  ST", "08", {}},
      {"", "       PUSH B", "C8", {}},
      {"", "       PUSH A", "B8", {}},
      {"", "       POP  R9", "D9 09", {}},
  });
}

// The high digit is 8, 9 or A for a source of A, B or an immediate, and the port number comes
// last. Reading a port with MOVP accepts R5 in place of P5 and gives the same bytes without a
// diagnostic. A port name defined by EQU works like the port itself.
TEST(EncoderForms, PeripheralForms) {
  CheckAll({
      {"", "       MOVP A,P5", "82 05", {}},
      {"", "       MOVP B,P5", "92 05", {}},
      {"", "       MOVP %3,P5", "A2 03 05", {}},
      {"", "       MOVP P5,A", "80 05", {}},
      {"", "       MOVP P5,B", "91 05", {}},
      {"", "       MOVP R5,A", "80 05", {}},
      {"PORT   EQU  P7\n", "       MOVP PORT,B", "91 07", {}},
      {"", "       ANDP A,P1", "83 01", {}},
      {"", "       ORP  B,P1", "94 01", {}},
      {"", "       XORP %>0F,P1", "A5 0F 01", {}},
      {"", "       BTJOP %1,P4,$", "A6 01 04 FC", {}},
      {"", "       BTJZP A,P4,$", "87 04 FD", {}},
      {"", "       BTJZP B,P4,$", "97 04 FD", {}},
  });
}

// The high digit is 8 for a direct address, 9 for an address held in a register and A for one
// indexed by B. A direct address always takes two bytes, so @>10 is listed as 0010. For an
// external only the added offset is listed, here 0004.
TEST(EncoderForms, ExtendedAddressForms) {
  CheckAll({
      {"", "       LDA  @>1234", "8A 1234", {}},
      {"", "       LDA  @>1234(B)", "AA 1234", {}},
      {"", "       LDA  *R5", "9A 05", {}},
      {"", "       STA  @>10", "8B 0010", {}},
      {"", "       BR   *R3", "9C 03", {}},
      {"", "       CMPA @>FFFF(B)", "AD FFFF", {}},
      {"HERE   NOP\n", "       CALL @HERE", "8E 0000'", {}},
      {"       REF  EXT\n", "       LDA  @EXT+4", "8A 0004", {}},
  });
}

// MOVD takes a 16-bit immediate, so a relocatable label is accepted after the percent sign, while
// the one-byte immediate of MOV rejects it.
TEST(EncoderForms, DoubleMoveForms) {
  CheckAll({
      {"", "       MOVD %>1234,R5", "88 1234 05", {}},
      {"", "       MOVD %>1234(B),R5", "A8 1234 05", {}},
      {"", "       MOVD R4,R5", "98 04 05", {}},
      {"HERE   NOP\n", "       MOVD %HERE,R2", "88 0000' 02", {}},
  });
}

// TRAP puts its number into the opcode, counting down from FF: trap 7 is FF - 7 = F8, and trap 23,
// the highest accepted, is E8.
TEST(EncoderForms, JumpsAndTrap) {
  CheckAll({
      {"", "       JMP  $", "E0 FE", {}},
      {"", "       JMP  ZZEND", "E0 00", {}},
      {"", "       JNE  ZZEND", "E6 00", {}},
      {"", "       JL   $", "E7 FE", {}},
      {"", "       TRAP 0", "FF", {}},
      {"", "       TRAP 23", "E8", {}},
      {"", "       TRAP 7", "F8", {}},
  });
}

// Operand text after NOP is ignored without a diagnostic, even with an unmatched parenthesis. TSTA
// and CLRC are two names for the same byte.
TEST(EncoderForms, NoOperandInstructions) {
  CheckAll({
      {"", "       NOP", "00", {}},
      {"", "       NOP  ANYTHING, AT ALL)", "00", {}},
      {"", "       RETS", "0A", {}},
      {"", "       TSTA", "B0", {}},
      {"", "       CLRC", "B0", {}},
      {"", "       TSTB", "C1", {}},
  });
}

// Backward the limit is -128: NOP and BSS 125 put the jump at 126, its end is 128, and the way
// back to 0 is 80 hex. One byte more is refused. A refused jump keeps both bytes, with 00 as the
// displacement, so the labels after it do not move.
TEST(EncoderDisplacements, RangeEnds) {
  CheckAll({
      // 127 bytes beyond the end of the instruction is the farthest forward.
      {"", "       JMP  FAR\n       BSS  127\nFAR    NOP", "E0 7F", {}},
      {"", "       JMP  FAR2\n       BSS  128\nFAR2   NOP", "E0 00", {"DISPLACEMENT TOO BIG"}},
      {"BACK   NOP\n       BSS  125\n", "       JMP  BACK", "E0 80", {}},
      {"BACK   NOP\n       BSS  126\n", "       JMP  BACK", "E0 00", {"DISPLACEMENT TOO BIG"}},
      // Addresses wrap at 65536: the distance is taken across the top both ways.
      {"       AORG >FFFE\n", "       JMP  >0002", "E0 02", {}},
      {"       AORG >0000\n", "       JMP  >FFFE", "E0 FC", {}},
      {"       AORG >FFF0\n", "       JMP  >0070", "E0 7E", {}},
      {"       AORG >FFF0\n", "       JMP  >0072", "E0 00", {"DISPLACEMENT TOO BIG"}},
  });
}

// An external is refused as a target even though the linker could supply its address, and a
// missing operand gets the same message. In the accepted case the jump at >100 ends at >102, so
// the displacement is 0.
TEST(EncoderDisplacements, RelocationRule) {
  CheckAll({
      // An absolute target only after AORG, a relocatable one only in its own section.
      {"", "       JMP  >100", "E0 00", {"INVALID EXPRESSION"}},
      {"       AORG >100\n", "       JMP  >102", "E0 00", {}},
      {"L      NOP\n       AORG >100\n", "       JMP  L", "E0 00", {"INVALID EXPRESSION"}},
      {"       DSEG\nD      BYTE 1\n       DEND\n",
       "       JMP  D",
       "E0 00",
       {"INVALID EXPRESSION"}},
      {"       REF  EXT\n", "       JZ   EXT", "E2 00", {"INVALID EXPRESSION"}},
      {"", "       JMP", "E0 00", {"INVALID EXPRESSION"}},
  });
}

// Ordinary immediates run from -256 to 255, while the peripheral forms already stop at -128 on the
// negative side. A value out of bounds is reported but its low byte is still written: -257 gives
// FF, 256 gives 00 and -200 gives 38.
TEST(EncoderImmediates, RangesByFormat) {
  CheckAll({
      {"", "       MOV  %-256,A", "22 00", {}},
      {"", "       MOV  %-257,A", "22 FF", {"EXPRESSION OUT OF BOUNDS"}},
      {"", "       ADD  %255,B", "58 FF", {}},
      {"", "       ADD  %256,B", "58 00", {"EXPRESSION OUT OF BOUNDS"}},
      {"", "       MOVP %-128,P1", "A2 80 01", {}},
      {"", "       MOVP %-129,P1", "A2 7F 01", {"EXPRESSION OUT OF BOUNDS"}},
      {"", "       ORP  %-200,P1", "A4 38 01", {"EXPRESSION OUT OF BOUNDS"}},
      {"HERE   NOP\n", "       MOV  %HERE,A", "22 00", {"INVALID EXPRESSION"}},
  });
}

// After a fault the encoder falls back to a usable operand and keeps the length from pass 1. A bad
// register becomes A or register 0, so INC R256 is encoded as INC A, and a bad trap number becomes
// trap 0, FF. A wrong index register still selects the indexed opcode, and a missing at sign still
// gives the direct one.
TEST(EncoderFaults, RegistersAndPorts) {
  CheckAll({
      // A port as the destination of MOV is 256 + n, outside 0..255.
      {"", "       MOV  A,P5", "D0 00", {"INVALID REGISTER VALUE"}},
      {"", "       INC  R256", "B3", {"INVALID REGISTER VALUE"}},
      {"HERE   NOP\n", "       INC  HERE", "B3", {"INVALID EXPRESSION"}},
      {"", "       ANDP R5,P1", "83 01", {"INVALID REGISTER VALUE"}},
      {"", "       ORP  A,R5", "84 00", {"INVALID REGISTER VALUE"}},
      {"", "       MOVP P5,R2", "80 05", {"INVALID REGISTER VALUE"}},
      {"", "       LDA  @>10(A)", "AA 0010", {"INVALID REGISTER VALUE"}},
      {"", "       LDA  @>10(R2)", "AA 0010", {"INVALID REGISTER VALUE"}},
      {"", "       STA  @>10(B", "AB 0010", {"CLOSE PARENTHESIS MISSING"}},
      {"", "       LDA  >1234", "8A 1234", {"SYNTAX ERROR"}},
      {"", "       TRAP 24", "FF", {"EXPRESSION OUT OF BOUNDS"}},
      {"", "       TRAP -1", "FF", {"EXPRESSION OUT OF BOUNDS"}},
      {"HERE   NOP\n", "       TRAP HERE", "FF", {"INVALID EXPRESSION"}},
  });
}

// A missing destination is taken as A, so ADD R3 R5 is encoded as ADD R3,A. Diagnostics are
// compared in order, and one mistake can raise two of them. Text after a complete operand is only
// a warning and leaves the byte correct.
TEST(EncoderFaults, SeparatorsAndTrailingText) {
  CheckAll({
      {"", "       MOV  A", "D0 00", {"OPERAND MISSING"}},
      {"", "       MOV  A,", "D0 00", {"OPERAND MISSING"}},
      {"", "       ADD  R3 R5", "18 03", {"OPERAND MISSING"}},
      {"", "       MOV  %5)A", "22 05", {"SYNTAX ERROR", "OPERAND MISSING"}},
      {"", "       INC  A)", "B3", {"WARNING - TRAILING OPERAND(S)"}},
      {"", "       INC,A", "B3", {"BLANK MISSING"}},
      {"", "       DJNZ R5", "DA 05 00", {"OPERAND MISSING", "INVALID EXPRESSION"}},
  });
}

TEST(EncoderFaults, MoveDoubleWithAtSignIsThreeBytes) {
  // Pass 1 counts this form as four bytes; pass 2 reads a register after the
  // invalid at sign, so the label after it moves.
  const Outputs run = AssembleSource("       MOVD @>10,R5\nL      NOP\n       END\n");
  const Listed movd = StatementIn(run.listing, "       MOVD @>10,R5");
  // With the at sign rejected, >10 is read as register 16, which gives the register-to-register
  // form 98 10 05.
  EXPECT_EQ("98 10 05", movd.object);
  EXPECT_EQ(std::vector<std::string>{"INVALID SYMBOL"}, movd.diagnostics);
  const Listed after = StatementIn(run.listing, "L      NOP");
  // The instruction itself does not report the lost byte; the conflict appears on the next label.
  // Check would fail here because it wants that label free of diagnostics.
  EXPECT_EQ(std::vector<std::string>{"PASS1/PASS2 OPERAND CONFLICT"}, after.diagnostics);
}

TEST(EncoderObject, ExternalImmediateWritesAtSignRecord) {
  const Outputs run = AssembleSource("       REF  EXT\n       MOV  %EXT,A\n       END\n");
  // The listing shows 00 in place of the immediate, since the value of an external is not known
  // during assembly.
  EXPECT_EQ("22 00", StatementIn(run.listing, "       MOV  %EXT,A").object);
  // The opcode byte goes out alone, then the external (number 0) with 0000.
  EXPECT_NE(std::string::npos, run.object.find("40000EXT   A0000*22@00000000")) << run.object;
}

// In the object text B precedes a full word and an asterisk a single byte. The first four bytes
// give B7205 and B0700, the second word joining the last byte of MOV with the NOP.
TEST(EncoderObject, BytesPairIntoWordsAcrossInstructions) {
  const Outputs run =
      AssembleSource("       MOV  %5,R7\n       NOP\n       LDA  @>1234\n       END\n");
  // 72 05 pair; 07 waits for NOP; LDA's opcode goes out alone before its address.
  EXPECT_NE(std::string::npos, run.object.find("A0000B7205B0700*8AB1234")) << run.object;
}

TEST(EncoderObject, DummyOriginListsButWritesNothing) {
  const Outputs run = AssembleSource("       DORG >200\n       MOV  %5,R7\n       END\n");
  EXPECT_EQ("72 05 07", StatementIn(run.listing, "       MOV  %5,R7").object);
  // B7205 is how the first two bytes would appear if they were written, as the test before this
  // one shows.
  EXPECT_EQ(std::string::npos, run.object.find("B7205")) << run.object;
}

}  // namespace
}  // namespace zarn::test
