// Instruction encoding: the form the shared operand reading picked, written out byte
// by byte to the object module and the listing.
#include "pass2/encoder.h"

#include <cstdint>

#include "listing/listing.h"
#include "pass2/pass2_run.h"
#include "pass2/pass_two.h"
#include "sections/object_writer.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "statements/instruction_forms.h"
#include "statements/labels.h"
#include "statements/size_check.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

ExprResult ByteResult(std::uint8_t byte) {
  ExprResult r;
  r.value = byte;
  return r;
}

/// The object of the instruction: the bytes pair into words; the address word goes
/// out whole, so a held opcode byte is written alone before it.
void WriteInstructionObject(const Pass2Run& as, const InstructionBytes& in) {
  EmitCodeByte(as.object, in.bytes[0]);
  int next = 1;  // the first byte after the opcode that is still to go out
  if (in.hasAddressWord) {
    FlushPendingByte(as.object);
    EmitCodeWord(as.object, as.loc, in.addressWord);
    next = 3;
  } else if (in.hasExternalImmediate && in.byteCount >= 2) {
    // The byte after the opcode is the low byte of an external: a field of its own.
    FlushPendingByte(as.object);
    WriteTaggedField(as.object, '@', static_cast<std::uint16_t>(in.externalImmediate.base), 0);
    next = 2;
  }
  for (int i = next; i < in.byteCount; ++i) EmitCodeByte(as.object, in.bytes[i]);
}

/// The opcode byte on the statement's line, the address word and every further
/// byte on a line of their own, each at its location; the counter ends past them.
void ListInstruction(const Pass2Run& as, const InstructionBytes& in) {
  LocationState& loc = as.loc;
  ListLine(as.listed, true, LineColumns::kByte, ByteResult(in.bytes[0]));
  AdvanceLocation(loc, 1);
  int next = 1;
  if (in.hasAddressWord) {
    ListLine(as.listed, false, LineColumns::kWord, in.addressWord);
    AdvanceLocation(loc, 2);
    next = 3;
  }
  for (int i = next; i < in.byteCount; ++i) {
    ListLine(as.listed, false, LineColumns::kByte, ByteResult(in.bytes[i]));
    AdvanceLocation(loc, 1);
  }
}

}  // namespace

void EncodeInstruction(const Pass2Run& as, const MnemonicEntry& row) {
  LocationState& loc = as.loc;
  ObjectWriter& ow = as.object;
  const std::uint16_t start = loc.locationCounter;

  if (ow.objectEnabled && ow.loadAddressDue) WriteLoadAddress(as.object, as.loc);
  // The label is compared with the address of the instruction.
  if (as.scan.hasLabel) CheckLabelPass2(as);

  InstructionBytes in;
  const unsigned damagedBefore = as.macros.ref.damagedReferences;
  ReadInstruction(as.operands, row, in, OperandReading::kEncode);

  // The object and the listing are apart: neither depends on the other.
  if (ow.objectEnabled) WriteInstructionObject(as, in);
  if (as.diag.diagnosticCount > 0 || (as.pass2.listingOn && Composed(as.listing))) {
    ListInstruction(as, in);
  } else {
    AdvanceLocation(loc, in.byteCount);
  }

  CheckEmittedSize(
      as.sizeCheck, as.scan, row.name, as.host,
      static_cast<std::uint16_t>(loc.locationCounter - start),
      {in.uncodedBytes, in.registerValues, -1, as.macros.ref.damagedReferences != damagedBefore});
  if (as.diag.diagnosticCount > 0) ListDiagnostics(as);
  as.pass2.listThisLine = false;
}

}  // namespace zarn
