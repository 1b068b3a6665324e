// Instruction encoding: each operand form adds a fixed value to the base opcode and
// appends operand bytes. A faulty operand gets a substitute, never fewer bytes, so
// every instruction keeps the length pass 1 gave it.
#include "pass2/encoder.h"

#include <cstdint>

#include "listing/listing.h"
#include "pass2/pass2_context.h"
#include "pass2/pass_two.h"
#include "sections/object_writer.h"
#include "sections/sections.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

constexpr Name6 kStatusRegister = {'S', 'T', ' ', ' ', ' ', ' '};
constexpr std::uint16_t kPushBase = 0x08;

/// The bytes of one instruction while it is being encoded.
struct Instruction {
  std::uint8_t Bytes[5] = {};  // [1..4]; byte 1 is the opcode
  int ByteCount = 1;
  bool HasAddressWord = false;  // bytes 2 and 3 come from AddressWord
  ExprResult AddressWord;
  bool HasExternalImmediate = false;  // byte 2 is an external 8-bit immediate
  ExprResult ExternalImmediate;

  void Append(int value) { Bytes[++ByteCount] = static_cast<std::uint8_t>(value); }
  void AddToOpcode(int value) { Bytes[1] = static_cast<std::uint8_t>(Bytes[1] + value); }
};

void Next(Pass2Context& as) { NextToken(as.scan, as.diag); }

bool TokenIs(const Pass2Context& as, int kind) { return as.scan.TokenKind == kind; }

/// The 8-bit immediate after "%" (the current token), as byte 2.
void ParseImmediate(Pass2Context& as, Instruction& in, int lowest) {
  ++in.ByteCount;
  Next(as);
  ExprResult r;
  EvaluateExpression(as, r);
  int byte = 0;
  if (r.Reloc == kAbsolute) {
    if (r.Value < lowest || r.Value > 255) RecordDiagnostic(as.diag, DiagnosticCode::kOutOfBounds);
    byte = r.Value & 0xFF;
  } else if (r.Reloc == kExternalReloc) {
    in.HasExternalImmediate = true;
    in.ExternalImmediate = r;
  } else {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
  }
  in.Bytes[2] = static_cast<std::uint8_t>(byte);
}

/// An optional "(B)" after an address: true when it was there.
bool ParseIndex(Pass2Context& as) {
  if (!TokenIs(as, kTokLParen)) return false;
  Next(as);
  ParseRegisterOperand(as, 1, 1);
  if (TokenIs(as, kTokRParen)) {
    Next(as);
  } else {
    RecordDiagnostic(as.diag, DiagnosticCode::kCloseParenMissing);
  }
  return true;
}

void ParseJumpTarget(Pass2Context& as, Instruction& in) {
  const LocationState& loc = as.loc;
  ++in.ByteCount;  // counted before the displacement is computed
  int displacement = 0;
  if (TokenIs(as, kTokBlank)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
  } else {
    ExprResult r;
    EvaluateExpression(as, r);
    // 16-bit arithmetic: addresses wrap around at 65536.
    displacement = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(r.Value) - loc.LocationCounter - in.ByteCount));
    const bool placed = (r.Reloc == kAbsolute && loc.AbsoluteMode) ||
                        (r.Reloc == kRelocatable && !loc.AbsoluteMode && loc.CurrentSection &&
                         r.Base == loc.CurrentSection->id);
    if (!placed) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
      displacement = 0;
    }
    if (displacement < -128 || displacement > 127) {
      RecordDiagnostic(as.diag, DiagnosticCode::kDisplacementTooBig);
      displacement = 0;
    }
  }
  in.Bytes[in.ByteCount] = static_cast<std::uint8_t>(displacement);
}

// Formats 1 (MOV), 2 (arithmetic and logic) and 3 (BTJO/BTJZ).
void EncodeDualOperand(Pass2Context& as, Instruction& in, int format) {
  enum { kSourceA, kSourceB, kSourceRegister, kSourceImmediate } source;
  if (TokenIs(as, kTokPercent)) {
    ParseImmediate(as, in, -256);
    source = kSourceImmediate;
  } else {
    const int s = ParseRegisterOperand(as, 0, 255);
    if (s == 0) {
      source = kSourceA;
    } else if (s == 1) {
      source = kSourceB;
    } else {
      source = kSourceRegister;
      in.ByteCount = 2;
      in.Bytes[2] = static_cast<std::uint8_t>(s);
    }
  }
  const int d = ExpectCommaOperand(as.scan, as.diag) ? ParseRegisterOperand(as, 0, 255) : 0;

  switch (source) {
    case kSourceA:
    case kSourceB:
      if (source == kSourceB && d == 0) {
        in.AddToOpcode(0x60);
      } else if (format == 1) {
        if (source == kSourceA && d == 1) {
          in.Bytes[1] = 0xC0;
        } else {
          in.Bytes[1] = source == kSourceA ? 0xD0 : 0xD1;
          in.Append(d);
        }
      } else {
        // An accumulator source is register 0 or 1 of the register form.
        in.Append(source == kSourceA ? 0 : 1);
        if (d == 0) {
          in.AddToOpcode(0x10);
        } else if (d == 1) {
          in.AddToOpcode(0x30);
        } else {
          in.AddToOpcode(0x40);
          in.Append(d);
        }
      }
      break;
    case kSourceRegister:
    case kSourceImmediate: {
      const bool immediate = source == kSourceImmediate;
      if (d == 0) {
        in.AddToOpcode(immediate ? 0x20 : 0x10);
      } else if (d == 1) {
        in.AddToOpcode(immediate ? 0x50 : 0x30);
      } else {
        in.AddToOpcode(immediate ? 0x70 : 0x40);
        in.Append(d);
      }
      break;
    }
  }

  if (format == 3) {
    ExpectCommaOperand(as.scan, as.diag);
    ParseJumpTarget(as, in);
  }
}

// Formats 4 (one register), 5 (DJNZ) and 6 (PUSH/POP).
void EncodeSingleOperand(Pass2Context& as, Instruction& in, const MnemonicEntry& row) {
  if (row.format == 6 && TokenIs(as, kTokName) && as.scan.TokenName == kStatusRegister) {
    Next(as);
    in.Bytes[1] = row.opcode == kPushBase ? 0x0E : 0x08;
    return;
  }
  const int r = ParseRegisterOperand(as, 0, 255);
  if (r == 0) {
    in.AddToOpcode(0xB0);
  } else if (r == 1) {
    in.AddToOpcode(0xC0);
  } else {
    in.AddToOpcode(0xD0);
    in.Append(r);
  }
  if (row.format == 5) {
    ExpectCommaOperand(as.scan, as.diag);
    ParseJumpTarget(as, in);
  }
}

// Formats 7 (MOVP), 8 (ANDP/ORP/XORP) and 9 (BTJOP/BTJZP).
void EncodePeripheral(Pass2Context& as, Instruction& in, int format) {
  int sourceAdd = 0;
  bool portSource = false;
  if (TokenIs(as, kTokPercent)) {
    ParseImmediate(as, in, -128);
    sourceAdd = 0xA0;
  } else {
    const int v = ParseRegisterOperand(as, 0, 511);
    if (v == 0) {
      sourceAdd = 0x80;
    } else if (v == 1) {
      sourceAdd = 0x90;
    } else if (format == 7) {
      // P n and R n both name port n as the source of MOVP.
      portSource = true;
      in.ByteCount = 2;
      in.Bytes[2] = static_cast<std::uint8_t>(v > 255 ? v - 256 : v);
    } else {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRegister);
      sourceAdd = 0x80;
    }
  }

  int d;
  if (ExpectCommaOperand(as.scan, as.diag)) {
    d = portSource ? ParseRegisterOperand(as, 0, 1) : ParseRegisterOperand(as, 256, 511);
  } else {
    d = portSource ? 0 : 256;
  }
  if (portSource) {
    in.Bytes[1] = d == 0 ? 0x80 : 0x91;
  } else {
    in.Append(d - 256);
    in.AddToOpcode(sourceAdd);
  }

  if (format == 9) {
    ExpectCommaOperand(as.scan, as.diag);
    ParseJumpTarget(as, in);
  }
}

// Format 10: LDA, STA, BR, CMPA, CALL.
void EncodeExtended(Pass2Context& as, Instruction& in) {
  if (TokenIs(as, kTokStar)) {
    Next(as);
    in.Bytes[2] = static_cast<std::uint8_t>(ParseRegisterOperand(as, 0, 255));
    in.ByteCount = 2;
    in.AddToOpcode(0x90);
    return;
  }
  switch (as.scan.TokenKind) {
    case kTokAt:
      Next(as);
      break;
    case kTokNumber:
    case kTokName:
    case kTokPlus:
    case kTokMinus:
    case kTokLParen:
    case kTokLocation:
      // An address written without the at sign is taken as direct all the same.
      RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
      break;
    default:
      break;
  }
  EvaluateExpression(as, in.AddressWord);
  in.HasAddressWord = true;
  in.ByteCount += 2;
  in.AddToOpcode(ParseIndex(as) ? 0xA0 : 0x80);
}

// Format 13: MOVD.
void EncodeDoubleMove(Pass2Context& as, Instruction& in) {
  if (TokenIs(as, kTokPercent)) {
    Next(as);
    EvaluateExpression(as, in.AddressWord);
    in.HasAddressWord = true;
    in.ByteCount = 3;
    in.AddToOpcode(ParseIndex(as) ? 0xA0 : 0x80);
  } else {
    in.Bytes[2] = static_cast<std::uint8_t>(ParseRegisterOperand(as, 0, 255));
    in.ByteCount = 2;
    in.AddToOpcode(0x90);
  }
  const int d = ExpectCommaOperand(as.scan, as.diag) ? ParseRegisterOperand(as, 0, 255) : 0;
  in.Append(d);
}

// Format 12: TRAP n is the single byte FF - n.
void EncodeTrap(Pass2Context& as, Instruction& in) {
  ExprResult r;
  EvaluateExpression(as, r);
  if (r.Reloc != kAbsolute) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
  } else if (r.Value < 0 || r.Value > 23) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOutOfBounds);
  } else {
    in.Bytes[1] = static_cast<std::uint8_t>(0xFF - r.Value);
  }
}

ExprResult ByteResult(std::uint8_t byte) {
  ExprResult r;
  r.Value = byte;
  return r;
}

}  // namespace

int ParseRegisterOperand(Pass2Context& as, int low, int high) {
  ExprResult r;
  EvaluateExpression(as, r);
  if (r.Reloc != kAbsolute) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    return low;
  }
  int n = r.Value & 0xFFFF;
  if (r.Base == 1) n += 256;  // a port name
  if (n < low || n > high) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRegister);
    return low;
  }
  return n;
}

void EncodeInstruction(Pass2Context& as, const MnemonicEntry& row) {
  LocationState& loc = as.loc;
  ObjectWriter& ow = as.object;
  Instruction in;

  if (ow.ObjectEnabled && ow.LoadAddressDue) WriteLoadAddress(as);
  // The label is compared with the address of the instruction.
  if (as.scan.HasLabel) CheckLabelPass2(as);

  Next(as);
  if (!TokenIs(as, kTokBlank)) RecordDiagnostic(as.diag, DiagnosticCode::kBlankMissing);
  in.Bytes[1] = static_cast<std::uint8_t>(row.opcode);

  // Format 0 examines nothing after the blank that follows the mnemonic.
  if (row.format != 0) {
    Next(as);
    switch (row.format) {
      case 1:
      case 2:
      case 3:
        EncodeDualOperand(as, in, row.format);
        break;
      case 4:
      case 5:
      case 6:
        EncodeSingleOperand(as, in, row);
        break;
      case 7:
      case 8:
      case 9:
        EncodePeripheral(as, in, row.format);
        break;
      case 10:
        EncodeExtended(as, in);
        break;
      case 11:
        ParseJumpTarget(as, in);
        break;
      case 12:
        EncodeTrap(as, in);
        break;
      case 13:
        EncodeDoubleMove(as, in);
        break;
      default:
        break;
    }
  }
  if (!TokenIs(as, kTokBlank)) RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);

  const bool listed = as.diag.DiagnosticCount > 0 || as.pass2.ListingOn;
  if (ow.ObjectEnabled) EmitCodeByte(as, in.Bytes[1]);
  if (listed) ListLine(as, true, 3, ByteResult(in.Bytes[1]));
  loc.LocationCounter = static_cast<std::uint16_t>(loc.LocationCounter + 1);

  int next = 2;
  if (in.HasAddressWord) {
    // The address word goes out whole, so a held opcode byte is written alone.
    if (ow.ObjectEnabled) {
      FlushPendingByte(as);
      EmitCodeWord(as, in.AddressWord);
    }
    if (listed) ListLine(as, false, 2, in.AddressWord);
    loc.LocationCounter = static_cast<std::uint16_t>(loc.LocationCounter + 2);
    next = 4;
  }
  for (int i = next; i <= in.ByteCount; ++i) {
    if (ow.ObjectEnabled) {
      if (i == 2 && in.HasExternalImmediate) {
        FlushPendingByte(as);
        WriteTaggedField(as, '@', static_cast<std::uint16_t>(in.ExternalImmediate.Base), 0);
        in.HasExternalImmediate = false;
      } else {
        EmitCodeByte(as, in.Bytes[i]);
      }
    }
    if (listed) ListLine(as, false, 3, ByteResult(in.Bytes[i]));
    loc.LocationCounter = static_cast<std::uint16_t>(loc.LocationCounter + 1);
  }

  if (as.diag.DiagnosticCount > 0) ListDiagnostics(as);
  as.pass2.ListThisLine = false;
}

}  // namespace zarn
