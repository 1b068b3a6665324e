// Pass 1 statement sizes: every instruction format and the data directives. Each
// case is one statement between a fixed prologue (no bytes) and a label ZZ, so ZZ
// holds the size pass 1 counted.
#include <string>
#include <vector>

#include "support/pass1_fixture.h"

namespace zarn::test {
namespace {

// LABEL is relocatable, EXT external, REG5 a register equate, PORT a port equate.
constexpr const char* kPrologue =
    " REF EXT\n"
    "LABEL\n"
    "REG5 EQU 5\n"
    "PORT EQU P5\n";

struct SizeCase {
  std::string statement;
  int size;
};

int SizeOf(const std::string& statement) {
  Pass1Run run;
  run.RunPass1(std::string(kPrologue) + " " + statement + "\nZZ\n");
  const SymbolEntry* zz = run.Symbol("ZZ");
  if (zz == nullptr) {
    ADD_FAILURE() << "ZZ not defined";
    return -1;
  }
  return zz->Value;
}

void ExpectSizes(const std::vector<SizeCase>& cases) {
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(SizeOf(c.statement), c.size);
  }
}

TEST(Pass1Sizes, TwoOperandFormsByClass) {
  // Source down, destination across: A, B, Rn.
  const char* sources[] = {"%7", "A", "B", "R9"};
  const char* dests[] = {"A", "B", "R12"};
  const int move[4][3] = {{2, 2, 3}, {2, 1, 2}, {1, 2, 2}, {2, 2, 3}};
  const int arith[4][3] = {{2, 2, 3}, {2, 2, 3}, {1, 2, 3}, {2, 2, 3}};
  std::vector<SizeCase> cases;
  for (int s = 0; s < 4; ++s) {
    for (int d = 0; d < 3; ++d) {
      const std::string operands = std::string(sources[s]) + "," + dests[d];
      cases.push_back({"MOV " + operands, move[s][d]});
      cases.push_back({"ADD " + operands, arith[s][d]});
      cases.push_back({"DSB " + operands, arith[s][d]});
      // The bit-test jumps are the arithmetic forms plus the displacement.
      cases.push_back({"BTJO " + operands + ",LABEL", arith[s][d] + 1});
    }
  }
  ExpectSizes(cases);
}

TEST(Pass1Sizes, InstructionFormats) {
  ExpectSizes({
      {"NOP", 1},
      {"NOP R5,R6", 1},  // nothing after the mnemonic is looked at
      {"CLRC", 1},
      {"TRAP 5", 1},
      {"INC A", 1},
      {"INC B", 1},
      {"INC R5", 2},
      {"DJNZ R5,LOOP", 3},
      {"DJNZ B,LOOP", 2},
      {"PUSH ST", 1},
      {"POP ST", 1},
      {"PUSH A", 1},
      {"PUSH R5", 2},
      {"MOVP P5,A", 2},
      {"MOVP A,P5", 2},
      {"MOVP %3,P5", 3},
      {"ANDP A,P5", 2},
      {"ORP %>F0,P5", 3},
      {"BTJOP %1,P4,LOOP", 4},
      {"BTJZP B,P1,LOOP", 3},
      {"BR *R3", 2},
      {"CALL LABEL", 3},
      {"LDA @LABEL", 3},
      {"STA @LABEL(B)", 3},
      {"JMP LOOP", 2},
      {"JNE LOOP", 2},
      {"MOVD %1234,R5", 4},
      {"MOVD %LABEL(B),R5", 4},
      {"MOVD @LABEL,R5", 4},  // counted as 4; pass 2 encodes 3 and reports it
      {"MOVD R4,R5", 3},
  });
}

TEST(Pass1Sizes, RegisterSubstitutes) {
  // A relocatable or external register, or one out of range, counts as A; a port
  // is out of the register range. An equated register counts as the register.
  ExpectSizes({
      {"MOV REG5,B", 2},
      {"MOV LABEL,R6", 2},  // A to Rn
      {"MOV EXT,B", 1},     // A to B
      {"MOV 300,B", 1},
      {"MOV PORT,B", 1},
      {"MOV -1,B", 1},
      {"MOV B,300", 1},  // B to A
      {"INC LABEL", 1},
      {"INC REG5", 2},
      {"INC 255", 2},
      {"INC 256", 1},
      {"MOV FWD,B", 1},  // not yet defined in pass 1: absolute 0
      {"MOV (2+3),B", 2},
  });
}

TEST(Pass1Sizes, MissingAndMalformedOperands) {
  ExpectSizes({
      {"MOV", 2},        // A to A
      {"MOV R5", 2},     // no destination: Rn to A
      {"MOV R5,", 2},    // empty destination: A
      {"ADD B", 1},      // B to A
      {"MOV R5 R6", 2},  // the blank ends the field: Rn to A
      {"MOV R5+,B", 2},  // rest of an operand is passed over
      // The token after the mnemonic is stepped over whatever it is, as pass 2
      // does: "MOV%1,A" reads 1 (B) as the source.
      {"MOV%1,A", 1},
  });
}

TEST(Pass1Sizes, DataDirectives) {
  std::string thirty = "1";
  for (int i = 1; i < 30; ++i) thirty += ",1";
  ExpectSizes({
      {"BYTE 1,2,3", 3},
      {"DATA 1,2", 4},
      {"BYTE", 1},
      {"DATA", 2},
      {"BYTE 1,,3", 3},
      {"BYTE 1,", 2},
      {"BYTE 'A,B',2", 2},  // a comma inside a character constant
      {"BYTE (1,2)", 2},
      {"DATA " + thirty, 60},
      {"BYTE " + thirty, 30},
      {"TEXT 'IT''S'", 4},
      {"TEXT ''", 0},
      {"TEXT 'A  B'", 4},  // blanks inside the string all count
      {"TEXT -'AB'", 2},
      {"TEXT AB", 0},
      {"TEXT '" + std::string(60, 'X') + "'", 60},
      // Unclosed: the string runs to column 115. " TEXT 'AB" puts A in column 8.
      {"TEXT 'AB", 108},
  });
}

TEST(Pass1Sizes, ReservedBlocks) {
  ExpectSizes({
      {"BSS 4", 4},
      {"BSS 0", 0},
      {"BSS -2", 0},
      {"BSS >FFFF", 65535},
      {"BSS >10000", 0},  // 65536 is past 65535
      {"BSS LABEL", 0},
      {"BSS EXT", 0},
      {"BSS FWD", 0},
      {"BES 4", 4},
      {"BES -4", 0},
  });
}

TEST(Pass1Sizes, UnknownMnemonicsAddNothing) {
  ExpectSizes({
      {"FOO 1,2", 0},
      {"$VAR X", 0},
      {"$ENDIF", 0},
      {"123", 0},
      {"+NOP", 0},
      {"BTJOPX %1,P4,LOOP", 0},  // all six characters are compared
  });
}

}  // namespace
}  // namespace zarn::test
