// Instruction forms. Each form changes the base opcode by a fixed value and names the
// operand bytes that follow it; the reading routines only decide which form an
// operand field has and with which values. A faulty operand gets a substitute, never
// another form, so every instruction keeps its length.
#include "statements/instruction_forms.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

/// An operand field of a form, in the order the bytes follow the opcode.
enum class Slot : std::uint8_t {
  kNone,
  kSource,       // the source register or port number
  kDestination,  // the destination register or port number
  kImmediate,    // an 8-bit immediate
  kWord,         // the 16-bit addressWord
};

/// One operand form: byte 1 is the base opcode plus `opcode`, or `opcode` itself
/// when `replaces`; the slots give the bytes after it, the slots in use first.
struct Form {
  bool replaces;
  std::uint8_t opcode;
  std::array<Slot, 3> slots;
};

constexpr Form Add(std::uint8_t opcode, Slot a = Slot::kNone, Slot b = Slot::kNone,
                   Slot c = Slot::kNone) {
  return {false, opcode, {a, b, c}};
}
constexpr Form Replace(std::uint8_t opcode, Slot a = Slot::kNone) {
  return {true, opcode, {a, Slot::kNone, Slot::kNone}};
}

constexpr Slot kS = Slot::kSource;
constexpr Slot kD = Slot::kDestination;
constexpr Slot kN = Slot::kImmediate;
constexpr Slot kW = Slot::kWord;

/// Source and destination kinds of the two-operand and one-operand forms.
enum Source : int { kSourceA, kSourceB, kSourceRegister, kSourceImmediate, kSourceKinds };
enum Destination : int { kToA, kToB, kToRegister, kDestinationKinds };

using DualTable = std::array<std::array<Form, kDestinationKinds>, kSourceKinds>;

// MOV. A and B have short forms of their own.
constexpr DualTable kMoveForms = {{
    {Replace(0xD0, kD), Replace(0xC0), Replace(0xD0, kD)},  // from A
    {Add(0x60), Replace(0xD1, kD), Replace(0xD1, kD)},      // from B
    {Add(0x10, kS), Add(0x30, kS), Add(0x40, kS, kD)},      // from Rn
    {Add(0x20, kN), Add(0x50, kN), Add(0x70, kN, kD)},      // from %n
}};

// Arithmetic, logic and BTJO/BTJZ: an accumulator source is register 0 or 1 of the
// register form, except B to A.
constexpr DualTable kDualForms = {{
    {Add(0x10, kS), Add(0x30, kS), Add(0x40, kS, kD)},  // from A
    {Add(0x60), Add(0x30, kS), Add(0x40, kS, kD)},      // from B
    {Add(0x10, kS), Add(0x30, kS), Add(0x40, kS, kD)},  // from Rn
    {Add(0x20, kN), Add(0x50, kN), Add(0x70, kN, kD)},  // from %n
}};

// One register (the register number travels as the source).
constexpr std::array<Form, kDestinationKinds> kSingleForms = {Add(0xB0), Add(0xC0), Add(0xD0, kS)};
constexpr Form kPushStatus = Replace(0x0E);
constexpr Form kPopStatus = Replace(0x08);

// Peripheral forms; the destination slot holds the port number less 256.
constexpr Form kAToPort = Add(0x80, kD);
constexpr Form kBToPort = Add(0x90, kD);
constexpr Form kImmediateToPort = Add(0xA0, kN, kD);
constexpr Form kPortToA = Replace(0x80, kS);
constexpr Form kPortToB = Replace(0x91, kS);

// Addresses of LDA, STA, BR, CMPA, CALL and MOVD.
constexpr Form kIndirect = Add(0x90, kS);
constexpr Form kDirect = Add(0x80, kW);
constexpr Form kIndexed = Add(0xA0, kW);
constexpr Form kDirectToRegister = Add(0x80, kW, kD);
constexpr Form kIndexedToRegister = Add(0xA0, kW, kD);
constexpr Form kRegisterToRegister = Add(0x90, kS, kD);

constexpr std::uint16_t kPushBase = 0x08;

// TRAP n is the single byte FF - n, n from 0 to 23.
constexpr int kTrapNumbers = 24;
constexpr std::uint8_t TrapByte(int n) { return static_cast<std::uint8_t>(0xFF - n); }

/// Apply stops at the first unused slot.
constexpr bool SlotsInUseFirst(const Form& form) {
  for (std::size_t i = 1; i < form.slots.size(); ++i) {
    if (form.slots[i - 1] == Slot::kNone && form.slots[i] != Slot::kNone) return false;
  }
  return true;
}
constexpr bool SlotsInUseFirst(const DualTable& table) {
  for (const auto& row : table) {
    for (const Form& form : row) {
      if (!SlotsInUseFirst(form)) return false;
    }
  }
  return true;
}
static_assert(SlotsInUseFirst(kMoveForms) && SlotsInUseFirst(kDualForms) &&
                  SlotsInUseFirst(kSingleForms[kToA]) && SlotsInUseFirst(kSingleForms[kToB]) &&
                  SlotsInUseFirst(kSingleForms[kToRegister]) && SlotsInUseFirst(kPushStatus) &&
                  SlotsInUseFirst(kPopStatus) && SlotsInUseFirst(kAToPort) &&
                  SlotsInUseFirst(kBToPort) && SlotsInUseFirst(kImmediateToPort) &&
                  SlotsInUseFirst(kPortToA) && SlotsInUseFirst(kPortToB) &&
                  SlotsInUseFirst(kIndirect) && SlotsInUseFirst(kDirect) &&
                  SlotsInUseFirst(kIndexed) && SlotsInUseFirst(kDirectToRegister) &&
                  SlotsInUseFirst(kIndexedToRegister) && SlotsInUseFirst(kRegisterToRegister),
              "every form lists the slots it uses first");

/// The values a form's slots take.
struct SlotValues {
  int source = 0;
  int destination = 0;
  std::uint8_t immediate = 0;
};

/// Reads one instruction's operands into an InstructionBytes.
class FormReader {
 public:
  FormReader(const OperandParts& as, InstructionBytes& in, OperandReading reading)
      : as_(as), in_(in), sizeOnly_(reading == OperandReading::kSizeOnly) {}

  void Read(const MnemonicEntry& row);

 private:
  void Next() { NextToken(as_.scan, as_.diag); }
  bool TokenIs(Token kind) const { return as_.scan.tokenKind == kind; }
  void Record(DiagnosticCode code) { RecordDiagnostic(as_.diag, code); }

  /// Whether the register read chooses the length: folded into registerValues.
  enum class Sizing : bool { kNone, kChoosesForm };
  int RegisterOperand(int low, int high, Sizing sizing);
  void Immediate(int lowest, SlotValues& values);
  bool Index();
  void JumpTarget();
  void Apply(const Form& form, const SlotValues& values);

  void DualOperand(FormatClass format);
  void SingleOperand(const MnemonicEntry& row);
  void Peripheral(FormatClass format);
  void Extended();
  void DoubleMove();
  void Trap();

  const OperandParts& as_;
  InstructionBytes& in_;
  const bool sizeOnly_;
};

/// A register or port number in low..high; kInvalidExpression (not absolute) or
/// kInvalidRegister (out of range) give `low`. The size-only reading evaluates the
/// registers that choose a form, and no others.
int FormReader::RegisterOperand(int low, int high, Sizing sizing) {
  ExprResult r;
  EvaluateExpression(as_.expression, r);
  if (r.reloc != RelocKind::kAbsolute) {
    Record(DiagnosticCode::kInvalidExpression);
    return low;
  }
  int n = r.value & 0xFFFF;
  if (r.base == 1) n += 256;  // a port name
  if (n < low || n > high) {
    Record(DiagnosticCode::kInvalidRegister);
    n = low;
  }
#ifndef NDEBUG
  if (sizing == Sizing::kChoosesForm)
    in_.registerValues = in_.registerValues * 0x9E3779B1u + static_cast<std::uint32_t>(n) + 1;
#else
  (void)sizing;
#endif
  return n;
}

/// The 8-bit immediate after "%" (the current token). Its value never changes the
/// length: the size-only reading steps over it to the comma or the field's end.
void FormReader::Immediate(int lowest, SlotValues& values) {
  if (sizeOnly_) {
    SkipToFieldEnd(as_.scan, as_.diag);
    return;
  }
  Next();
  ExprResult r;
  EvaluateExpression(as_.expression, r);
  if (r.reloc == RelocKind::kAbsolute) {
    if (r.value < lowest || r.value > 255) Record(DiagnosticCode::kOutOfBounds);
    values.immediate = static_cast<std::uint8_t>(r.value & 0xFF);
  } else if (r.reloc == RelocKind::kExternal) {
    in_.hasExternalImmediate = true;
    in_.externalImmediate = r;
  } else {
    Record(DiagnosticCode::kInvalidExpression);
  }
}

/// An optional "(B)" after an address: true when it was there.
bool FormReader::Index() {
  if (!TokenIs(Token::kLParen)) return false;
  Next();
  RegisterOperand(1, 1, Sizing::kNone);
  if (TokenIs(Token::kRParen)) {
    Next();
  } else {
    Record(DiagnosticCode::kCloseParenMissing);
  }
  return true;
}

/// The displacement byte, relative to the address after the instruction; the
/// size-only reading counts it and reads nothing.
void FormReader::JumpTarget() {
  const LocationState& loc = as_.loc;
  ++in_.byteCount;  // counted before the displacement is computed
  if (sizeOnly_) return;
  int displacement = 0;
  if (TokenIs(Token::kBlank)) {
    Record(DiagnosticCode::kInvalidExpression);
  } else {
    ExprResult r;
    EvaluateExpression(as_.expression, r);
    // 16-bit arithmetic: addresses wrap around at 65536.
    displacement = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(r.value) - loc.locationCounter - in_.byteCount));
    const bool placed = (r.reloc == RelocKind::kAbsolute && loc.absoluteMode) ||
                        (r.reloc == RelocKind::kRelocatable && !loc.absoluteMode &&
                         loc.currentSection && r.base == loc.currentSection->id);
    if (!placed) {
      Record(DiagnosticCode::kInvalidExpression);
      displacement = 0;
    }
    if (displacement < -128 || displacement > 127) {
      Record(DiagnosticCode::kDisplacementTooBig);
      displacement = 0;
    }
  }
  in_.bytes[in_.byteCount - 1] = static_cast<std::uint8_t>(displacement);
}

// The bytes of `form` with the operand values of `values`.
[[gnu::always_inline]] inline void FormReader::Apply(const Form& form, const SlotValues& values) {
  in_.bytes[0] =
      static_cast<std::uint8_t>(form.replaces ? form.opcode : in_.bytes[0] + form.opcode);
  // The byte each one-byte slot puts after the opcode: slot s at s - 1.
  static_assert(static_cast<int>(Slot::kSource) == 1 && static_cast<int>(Slot::kDestination) == 2 &&
                    static_cast<int>(Slot::kImmediate) == 3,
                "slotBytes follows the order of Slot");
  const std::uint8_t slotBytes[] = {static_cast<std::uint8_t>(values.source),
                                    static_cast<std::uint8_t>(values.destination),
                                    values.immediate};
  for (Slot slot : form.slots) {
    if (slot == Slot::kNone) return;  // no slot in use follows
    if (slot == Slot::kWord) {
      in_.hasAddressWord = true;
      in_.byteCount += 2;
    } else {
      in_.bytes[in_.byteCount++] = slotBytes[static_cast<std::size_t>(slot) - 1];
    }
  }
}

Destination DestinationKind(int d) { return d == 0 ? kToA : d == 1 ? kToB : kToRegister; }

// MOV, the arithmetic and logic operations and BTJO/BTJZ.
void FormReader::DualOperand(FormatClass format) {
  SlotValues values;
  Source source;
  if (TokenIs(Token::kPercent)) {
    Immediate(-256, values);
    source = kSourceImmediate;
  } else {
    values.source = RegisterOperand(0, 255, Sizing::kChoosesForm);
    source = values.source == 0 ? kSourceA : values.source == 1 ? kSourceB : kSourceRegister;
  }
  values.destination =
      ExpectCommaOperand(as_.scan, as_.diag) ? RegisterOperand(0, 255, Sizing::kChoosesForm) : 0;
  const DualTable& forms = format == FormatClass::kMove ? kMoveForms : kDualForms;
  Apply(forms[source][DestinationKind(values.destination)], values);

  if (format == FormatClass::kDualJump) {
    if (!sizeOnly_) ExpectCommaOperand(as_.scan, as_.diag);
    JumpTarget();
  }
}

// One register, DJNZ, PUSH and POP.
void FormReader::SingleOperand(const MnemonicEntry& row) {
  if (row.format == FormatClass::kPushPop && TokenIs(Token::kName) &&
      as_.scan.tokenName == kStatusRegister) {
    Next();
    Apply(row.opcode == kPushBase ? kPushStatus : kPopStatus, SlotValues());
    return;
  }
  SlotValues values;
  values.source = RegisterOperand(0, 255, Sizing::kChoosesForm);
  Apply(kSingleForms[DestinationKind(values.source)], values);
  if (row.format == FormatClass::kSingleJump) {
    if (!sizeOnly_) ExpectCommaOperand(as_.scan, as_.diag);
    JumpTarget();
  }
}

// MOVP, ANDP/ORP/XORP and BTJOP/BTJZP.
void FormReader::Peripheral(FormatClass format) {
  SlotValues values;
  const Form* form = &kAToPort;
  // MOVP has two bytes whatever its registers: only an immediate adds one.
  if (format == FormatClass::kMovePeripheral && sizeOnly_) {
    Apply(TokenIs(Token::kPercent) ? kImmediateToPort : kAToPort, values);
    return;
  }
  // The registers here never change the length (A, B and a port source take the same
  // bytes); pass 1 still reads them where the design reads them.
  bool portSource = false;
  if (TokenIs(Token::kPercent)) {
    Immediate(-128, values);
    form = &kImmediateToPort;
  } else {
    const int v = RegisterOperand(0, 511, Sizing::kNone);
    if (v == 1) {
      form = &kBToPort;
    } else if (v > 1 && format == FormatClass::kMovePeripheral) {
      // P n and R n both name port n as the source of MOVP.
      portSource = true;
      values.source = v > 255 ? v - 256 : v;
    } else if (v > 1) {
      Record(DiagnosticCode::kInvalidRegister);
    }
  }

  if (portSource) {
    const int d = ExpectCommaOperand(as_.scan, as_.diag) ? RegisterOperand(0, 1, Sizing::kNone) : 0;
    form = d == 0 ? &kPortToA : &kPortToB;
  } else {
    const int d =
        ExpectCommaOperand(as_.scan, as_.diag) ? RegisterOperand(256, 511, Sizing::kNone) : 256;
    values.destination = d - 256;
  }
  Apply(*form, values);

  if (format == FormatClass::kPeripheralJump) {
    if (!sizeOnly_) ExpectCommaOperand(as_.scan, as_.diag);
    JumpTarget();
  }
}

// LDA, STA, BR, CMPA, CALL: two bytes through a register, three with an address.
void FormReader::Extended() {
  SlotValues values;
  if (sizeOnly_) {
    Apply(TokenIs(Token::kStar) ? kIndirect : kDirect, values);
    return;
  }
  if (TokenIs(Token::kStar)) {
    Next();
    values.source = RegisterOperand(0, 255, Sizing::kNone);
    Apply(kIndirect, values);
    return;
  }
  switch (as_.scan.tokenKind) {
    case Token::kAt:
      Next();
      break;
    case Token::kNumber:
    case Token::kName:
    case Token::kPlus:
    case Token::kMinus:
    case Token::kLParen:
    case Token::kLocation:
      // An address written without the at sign is taken as direct all the same.
      Record(DiagnosticCode::kSyntaxError);
      break;
    default:
      break;
  }
  EvaluateExpression(as_.expression, in_.addressWord);
  Apply(Index() ? kIndexed : kDirect, values);
}

// MOVD: three bytes, four with a 16-bit value.
void FormReader::DoubleMove() {
  SlotValues values;
  const Form* form = &kRegisterToRegister;
  if (sizeOnly_) {
    if (TokenIs(Token::kAt)) in_.uncodedBytes = 1;
    Apply(TokenIs(Token::kPercent) ? kDirectToRegister : kRegisterToRegister, values);
    return;
  }
  if (TokenIs(Token::kPercent)) {
    Next();
    EvaluateExpression(as_.expression, in_.addressWord);
    form = Index() ? &kIndexedToRegister : &kDirectToRegister;
  } else {
    if (TokenIs(Token::kAt)) in_.uncodedBytes = 1;
    values.source = RegisterOperand(0, 255, Sizing::kNone);
  }
  values.destination =
      ExpectCommaOperand(as_.scan, as_.diag) ? RegisterOperand(0, 255, Sizing::kNone) : 0;
  Apply(*form, values);
}

// TRAP n is the single byte FF - n.
void FormReader::Trap() {
  if (sizeOnly_) return;
  ExprResult r;
  EvaluateExpression(as_.expression, r);
  if (r.reloc != RelocKind::kAbsolute) {
    Record(DiagnosticCode::kInvalidExpression);
  } else if (r.value < 0 || r.value >= kTrapNumbers) {
    Record(DiagnosticCode::kOutOfBounds);
  } else {
    in_.bytes[0] = TrapByte(r.value);
  }
}

void FormReader::Read(const MnemonicEntry& row) {
  // The blank run after the mnemonic is stepped over here; any other token is a fault.
  if (as_.scan.charClass == CharKind::kBlank) {
    ScanBlankToken(as_.scan);
  } else {
    Next();
    if (!TokenIs(Token::kBlank)) Record(DiagnosticCode::kBlankMissing);
  }
  in_.bytes[0] = static_cast<std::uint8_t>(row.opcode);

  // A class without operands examines nothing after the blank that follows the
  // mnemonic.
  if (row.format != FormatClass::kNone) {
    Next();
    switch (row.format) {
      case FormatClass::kNone:
        break;
      case FormatClass::kMove:
      case FormatClass::kDual:
      case FormatClass::kDualJump:
        DualOperand(row.format);
        break;
      case FormatClass::kSingle:
      case FormatClass::kSingleJump:
      case FormatClass::kPushPop:
        SingleOperand(row);
        break;
      case FormatClass::kMovePeripheral:
      case FormatClass::kPeripheral:
      case FormatClass::kPeripheralJump:
        Peripheral(row.format);
        break;
      case FormatClass::kExtended:
        Extended();
        break;
      case FormatClass::kJump:
        JumpTarget();
        break;
      case FormatClass::kTrap:
        Trap();
        break;
      case FormatClass::kDoubleMove:
        DoubleMove();
        break;
    }
  }
  if (!TokenIs(Token::kBlank)) Record(DiagnosticCode::kTrailingOperands);
}

}  // namespace

void ReadInstruction(const OperandParts& as, const MnemonicEntry& row, InstructionBytes& in,
                     OperandReading reading) {
  FormReader(as, in, reading).Read(row);
}

namespace {

/// Builds the descriptions of the forms of one row.
class FormLister {
 public:
  FormLister(std::uint16_t base, const std::function<void(const FormDescription&)>& visit)
      : base_(base), visit_(visit) {}

  /// `form` with the operands written as `shapes`; the value of each operand comes
  /// from `roles` (the slot it travels in) when the form has that slot. A jump
  /// target follows when `jump`.
  void List(const Form& form, std::initializer_list<OperandShape> shapes,
            std::initializer_list<Slot> roles, bool jump) {
    FormDescription d;
    d.opcode = static_cast<std::uint8_t>(form.replaces ? form.opcode : base_ + form.opcode);
    std::size_t at = 0;
    for (Slot slot : form.slots) {
      if (slot == Slot::kNone) break;
      d.fields[at++] = FieldOf(slot);
    }
    if (jump) d.fields[at++] = FormField::kDisplacement;
    auto role = roles.begin();
    for (OperandShape shape : shapes) {
      const Slot from = *role++;
      const bool inBytes = from != Slot::kNone && HasSlot(form, from);
      d.operands[d.operandCount++] = {shape, inBytes ? FieldOf(from) : FormField::kNone};
    }
    if (jump) d.operands[d.operandCount++] = {OperandShape::kJumpTarget, FormField::kDisplacement};
    visit_(d);
  }

  void Dual(const DualTable& table, bool jump) {
    constexpr OperandShape kSources[] = {OperandShape::kA, OperandShape::kB,
                                         OperandShape::kFileRegister, OperandShape::kImmediate};
    static_assert(std::size(kSources) == kSourceKinds && kSourceA == 0 && kSourceB == 1 &&
                      kSourceRegister == 2 && kSourceImmediate == 3,
                  "kSources follows the order of Source");
    for (int s = 0; s < kSourceKinds; ++s) {
      for (int t = 0; t < kDestinationKinds; ++t) {
        List(table[s][t], {kSources[s], DestinationShape(t)}, {s == kSourceImmediate ? kN : kS, kD},
             jump);
      }
    }
  }

  void Single(bool jump) {
    for (int t = 0; t < kDestinationKinds; ++t) {
      List(kSingleForms[t], {DestinationShape(t)}, {kS}, jump);
    }
  }

  void Trap() {
    for (int n = 0; n < kTrapNumbers; ++n) {
      FormDescription d;
      d.opcode = TrapByte(n);
      d.operands[d.operandCount++] = {OperandShape::kTrapNumber, FormField::kOpcode};
      d.trapNumber = n;
      visit_(d);
    }
  }

 private:
  static FormField FieldOf(Slot slot) {
    switch (slot) {
      case Slot::kSource:
        return FormField::kSource;
      case Slot::kDestination:
        return FormField::kDestination;
      case Slot::kImmediate:
        return FormField::kImmediate;
      case Slot::kWord:
        return FormField::kWord;
      case Slot::kNone:
        break;
    }
    return FormField::kNone;
  }
  static bool HasSlot(const Form& form, Slot slot) {
    for (Slot s : form.slots) {
      if (s == slot) return true;
    }
    return false;
  }
  static OperandShape DestinationShape(int t) {
    return t == kToA   ? OperandShape::kA
           : t == kToB ? OperandShape::kB
                       : OperandShape::kFileRegister;
  }

  std::uint16_t base_;
  const std::function<void(const FormDescription&)>& visit_;
};

}  // namespace

void ForEachInstructionForm(FormatClass format, std::uint16_t base,
                            const std::function<void(const FormDescription&)>& visit) {
  FormLister forms(base, visit);
  using S = OperandShape;
  switch (format) {
    case FormatClass::kNone:
      forms.List(Add(0), {}, {}, false);
      break;
    case FormatClass::kMove:
      forms.Dual(kMoveForms, false);
      break;
    case FormatClass::kDual:
    case FormatClass::kDualJump:
      forms.Dual(kDualForms, format == FormatClass::kDualJump);
      break;
    case FormatClass::kSingle:
    case FormatClass::kSingleJump:
      forms.Single(format == FormatClass::kSingleJump);
      break;
    case FormatClass::kPushPop:
      forms.Single(false);
      forms.List(base == kPushBase ? kPushStatus : kPopStatus, {S::kStatus}, {Slot::kNone}, false);
      break;
    case FormatClass::kMovePeripheral:
    case FormatClass::kPeripheral:
    case FormatClass::kPeripheralJump: {
      const bool jump = format == FormatClass::kPeripheralJump;
      forms.List(kAToPort, {S::kA, S::kPort}, {Slot::kNone, kD}, jump);
      forms.List(kBToPort, {S::kB, S::kPort}, {Slot::kNone, kD}, jump);
      forms.List(kImmediateToPort, {S::kImmediate, S::kPort}, {kN, kD}, jump);
      if (format == FormatClass::kMovePeripheral) {
        forms.List(kPortToA, {S::kPort, S::kA}, {kS, Slot::kNone}, false);
        forms.List(kPortToB, {S::kPort, S::kB}, {kS, Slot::kNone}, false);
      }
      break;
    }
    case FormatClass::kExtended:
      forms.List(kDirect, {S::kAddress}, {kW}, false);
      forms.List(kIndexed, {S::kIndexedAddress}, {kW}, false);
      forms.List(kIndirect, {S::kIndirect}, {kS}, false);
      break;
    case FormatClass::kJump:
      forms.List(Add(0), {}, {}, true);
      break;
    case FormatClass::kTrap:
      forms.Trap();
      break;
    case FormatClass::kDoubleMove:
      forms.List(kDirectToRegister, {S::kValue, S::kAnyRegister}, {kW, kD}, false);
      forms.List(kIndexedToRegister, {S::kIndexedValue, S::kAnyRegister}, {kW, kD}, false);
      forms.List(kRegisterToRegister, {S::kAnyRegister, S::kAnyRegister}, {kS, kD}, false);
      break;
  }
}

}  // namespace zarn
