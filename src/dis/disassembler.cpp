/*
 * Turns a memory image into assembler source: first into Line records, then into text. The
 * Disassembler works in passes that share tables indexed by address: the user's ranges are marked,
 * bytes are classed as code or data, names are settled, and the lines are laid out. A byte claimed
 * in use_ is not classed again, so the first claim wins and the order of the passes matters.
 * RenderSource sets the finished lines in columns, and AsByteLines rewrites a single line as BYTE
 * statements over the same bytes.
 */
#include "dis/disassembler.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace zarn::dis {

namespace {

// Also caps the bytes shown in an address comment, so a TEXT line of 40 characters shows its first
// 8 and then an ellipsis.
constexpr int kBytesPerLine = 8;
constexpr int kWordsPerLine = 6;
constexpr int kTextPerLine = 40;            // characters of one TEXT line (a statement takes 52)
constexpr std::size_t kLabelColumn = 7;     // the mnemonic starts in column 8
constexpr std::size_t kMnemonicWidth = 7;   // the operands start in column 15
constexpr std::size_t kCommentColumn = 30;  // a comment starts in column 31 or later

/// What a byte of the image is in the output.
enum class Use : std::uint8_t {
  kNone,         // nothing yet
  kInstruction,  // the first byte of an instruction
  kInside,       // a later byte of an instruction
  kCodeByte,     // code that decodes to no instruction: BYTE
  kBytes,        // data: BYTE
  kWords,        // data: DATA
  kText,         // data: TEXT for the printable runs, BYTE for the rest
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The '>' marks a hexadecimal number in the source; only the low eight bits are written. Callers
// that want bare digits drop the mark with substr(1).
std::string Hex2(unsigned value) {
  return {'>', kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
}

// Without the '>', since the digits also become part of automatic labels such as L0100.
std::string PlainHex4(unsigned value) {
  return {kHexDigits[(value >> 12) & 0xF], kHexDigits[(value >> 8) & 0xF],
          kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
}

std::string Hex4(unsigned value) { return '>' + PlainHex4(value); }

/// A character TEXT can hold as it is.
bool Printable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E && c != '`'; }

std::string Register(int n) {
  if (n == 0) return "A";
  if (n == 1) return "B";
  return "R" + std::to_string(n);
}

// Serves a single Run: the tables start empty and the result is moved out at the end. The four
// arguments are held by reference and must live until Run returns.
class Disassembler {
 public:
  Disassembler(const Image& image, const Knowledge& knowledge, const Settings& settings,
               const DecodeTable& table)
      : image_(image), knowledge_(knowledge), settings_(settings), table_(table) {}

  Disassembly Run() {
    runs_ = Runs(image_);
    for (const dis::Run& run : runs_) {
      // Lets any byte of a run find where its run ends without a search, so that no instruction is
      // decoded across a gap.
      for (std::uint32_t a = run.lo; a <= run.hi; ++a) runLast_[a] = run.hi;
    }
    // The order is fixed: Classify reads the forced kinds, Name needs the final use of each byte
    // to know where a label can stand, and Lay needs all names placed so that data lines break at
    // them.
    ApplyRanges();
    Classify();
    Name();
    Lay();
    return std::move(out_);
  }

 private:
  // ---- Code and data -----------------------------------------------------------
  void ApplyRanges() {
    for (const InfoRange& r : knowledge_.ranges) {
      for (std::uint32_t a = r.lo; a <= r.hi; ++a) {
        // The kind is stored plus one so that 0 can mean no range. Where ranges overlap, the later
        // one in the list overwrites the earlier.
        if (image_.Has(a)) forced_[a] = static_cast<std::uint8_t>(static_cast<int>(r.kind) + 1);
      }
    }
  }

  bool ForcedData(std::uint32_t a) const {
    // A byte in a code range is forced, but not to data, so it stays open to decoding.
    return forced_[a] != 0 && forced_[a] != static_cast<int>(RangeKind::kCode) + 1;
  }

  /// An instruction at `a` within the image, ending at or before `last`, over bytes
  /// nothing else claims.
  bool TryDecode(std::uint32_t a, std::uint32_t last, Instruction& in) const {
    // Only the later bytes are checked below; the caller has already checked the first. If one of
    // them belongs to another instruction or to a data range, the whole instruction is refused.
    if (!Decode(table_, image_, a, last, in)) return false;
    for (int i = 1; i < in.length; ++i) {
      const std::uint32_t b = a + static_cast<std::uint32_t>(i);
      if (use_[b] != Use::kNone || ForcedData(b)) return false;
    }
    return true;
  }

  void Claim(const Instruction& in) {
    use_[in.address] = Use::kInstruction;
    for (int i = 1; i < in.length; ++i) use_[in.address + i] = Use::kInside;
    // An index is kept, not a pointer, because instructions_ may move its elements as it grows.
    at_[in.address] = static_cast<std::int32_t>(instructions_.size());
    instructions_.push_back(in);
  }

  /// Decodes [lo, hi] byte after byte; what decodes to no instruction is BYTE.
  void Sweep(std::uint32_t lo, std::uint32_t hi, std::vector<std::uint32_t>& targets) {
    std::uint32_t a = lo;
    while (a <= hi) {
      // Code ranges may overlap, so an instruction claimed by an earlier sweep is stepped over as
      // a whole.
      if (use_[a] == Use::kInstruction) {
        a += static_cast<std::uint32_t>(instructions_[at_[a]].length);
        continue;
      }
      if (use_[a] != Use::kNone || ForcedData(a)) {
        ++a;
        continue;
      }
      Instruction in;
      // The instruction must end inside both the swept range and the run. With hi at >01FF, a
      // two-byte instruction at >01FF is refused and its opcode becomes a BYTE.
      if (TryDecode(a, std::min(hi, runLast_[a]), in)) {
        Claim(in);
        if (in.hasTarget) targets.push_back(in.target);
        a += static_cast<std::uint32_t>(in.length);
      } else {
        // The sweep tries again one byte further on, so a single undecodable byte does not end the
        // code.
        use_[a] = Use::kCodeByte;
        ++a;
      }
    }
  }

  /// Follows the flow of control from every address in `work`.
  void Trace(std::vector<std::uint32_t>& work) {
    while (!work.empty()) {
      std::uint32_t a = work.back();
      work.pop_back();
      for (;;) {
        // Reaching a claimed byte ends this path. That stops loops in the traced program, and a
        // target in the middle of a known instruction leaves that instruction as it is.
        if (!image_.Has(a) || use_[a] != Use::kNone || ForcedData(a)) break;
        Instruction in;
        // Unlike Sweep, a failed decode marks nothing here; the byte stays open and ends up as
        // data unless another path claims it.
        if (!TryDecode(a, runLast_[a], in)) break;
        Claim(in);
        const Flow flow = in.what->flow;
        if (in.hasTarget && flow != Flow::kNext) work.push_back(in.target);
        // Calls and branches go on with the next instruction while their targets wait in `work`;
        // after a jump or a stop, the bytes that follow are code only if something else leads
        // there.
        if (flow == Flow::kJump || flow == Flow::kStop) break;
        a += static_cast<std::uint32_t>(in.length);
      }
    }
  }

  void Classify() {
    std::vector<std::uint32_t> work;
    // Any entry address or code range switches to tracing, and then unreached bytes become data.
    // With neither, there is nowhere to start from and the whole image is swept as code.
    bool traced = !settings_.entries.empty() || !knowledge_.entries.empty();
    for (const InfoRange& r : knowledge_.ranges) traced = traced || r.kind == RangeKind::kCode;
    if (traced) {
      // Code ranges are swept before any tracing, so their instruction boundaries win over those a
      // traced path would find. The targets they collect are traced afterwards.
      for (const InfoRange& r : knowledge_.ranges) {
        if (r.kind != RangeKind::kCode) continue;
        for (const dis::Run& run : runs_) {
          const std::uint32_t lo = std::max<std::uint32_t>(run.lo, r.lo);
          const std::uint32_t hi = std::min<std::uint32_t>(run.hi, r.hi);
          if (lo <= hi) Sweep(lo, hi, work);
        }
      }
      for (std::uint16_t e : settings_.entries) work.push_back(e);
      for (std::uint16_t e : knowledge_.entries) work.push_back(e);
      // Trace takes from the back, so reversing makes it start with the targets of the sweeps,
      // then the entries of the settings, then those of the knowledge. Where paths overlap, the
      // earlier one keeps the bytes.
      std::reverse(work.begin(), work.end());
      Trace(work);
    } else {
      for (const dis::Run& run : runs_) Sweep(run.lo, run.hi, work);
    }
    for (const dis::Run& run : runs_) {
      for (std::uint32_t a = run.lo; a <= run.hi; ++a) {
        if (use_[a] != Use::kNone) continue;
        switch (forced_[a]) {
          case static_cast<int>(RangeKind::kWords) + 1:
            use_[a] = Use::kWords;
            break;
          case static_cast<int>(RangeKind::kText) + 1:
            use_[a] = Use::kText;
            break;
          // Covers bytes in a BYTE range, bytes in no range, and any byte of a code range still
          // unclaimed.
          default:
            use_[a] = Use::kBytes;
            break;
        }
      }
    }
    // Words pair from the start of each stretch of words.
    for (std::uint32_t a = 0; a < kMemorySize; ++a) {
      if (use_[a] != Use::kWords) continue;
      // A new run starts a new stretch even if the words before it are also words. For words at
      // >0100 to >0104, >0101 and >0103 are odd, and >0104 is left without a partner and is laid
      // out as a BYTE.
      const bool start = a == 0 || use_[a - 1] != Use::kWords || runLast_[a - 1] != runLast_[a];
      oddWord_[a] = !start && !oddWord_[a - 1];
    }
  }

  // ---- Labels --------------------------------------------------------------------
  /// Can a line start at `a`, so that a label names it?
  bool Placeable(std::uint32_t a) const {
    if (!image_.Has(a)) return false;
    switch (use_[a]) {
      case Use::kInstruction:
      case Use::kCodeByte:
      case Use::kBytes:
      case Use::kText:
        return true;
      case Use::kWords:
        // A label in the middle of a DATA word would have no line to stand on, so only the first
        // byte of a pair qualifies.
        return !oddWord_[a];
      default:
        return false;
    }
  }

  void Give(const GivenName& g) {
    if (!taken_.insert(g.name).second) return;  // the first address given for a name counts
    // Several names may share an address. The first one given is used in operands, and since
    // labels are given before symbols, a label wins over a symbol.
    if (!givenName_.count(g.address)) givenName_[g.address] = g.name;
    if (!operandName_.count(g.address)) operandName_[g.address] = g.name;
    if (Placeable(g.address)) {
      placed_[g.address].push_back(g.name);
      if (!g.comment.empty()) labelComments_[g.address].push_back(g.comment);
    } else {
      // The address is outside the image or inside an instruction or word, so no line can carry
      // the name. An EQU defines it instead, and operands can still use it.
      equates_.push_back(g);
    }
  }

  // Tries L0100, then L0100A to L0100Z, then M0100 to Z0100 for address >0100. An empty result
  // means all of them are taken, and the operand then stays a hexadecimal number.
  std::string AutomaticName(std::uint32_t a) {
    const std::string base = "L" + PlainHex4(a);
    if (!names_.count(base)) return base;
    for (char c = 'A'; c <= 'Z'; ++c) {
      if (!names_.count(base + c)) return base + c;
    }
    for (char c = 'M'; c <= 'Z'; ++c) {
      const std::string other = c + PlainHex4(a);
      if (!names_.count(other)) return other;
    }
    return {};
  }

  void Refer(std::uint32_t a) {
    // An address that already has a name keeps it. One where no line can start gets no label, and
    // AddressText writes it as a number.
    if (operandName_.count(a) || !Placeable(a)) return;
    const std::string name = AutomaticName(a);
    if (name.empty()) return;
    names_.insert(name);
    operandName_[a] = name;
    placed_[a].push_back(name);
    ++out_.labels;
  }

  void Name() {
    // All given names are collected before any automatic one is made, so a generated label cannot
    // clash with a name given for a higher address.
    for (const GivenName& g : knowledge_.labels) names_.insert(g.name);
    for (const GivenName& g : knowledge_.symbols) names_.insert(g.name);
    for (const GivenName& g : knowledge_.labels) Give(g);
    for (const GivenName& g : knowledge_.symbols) Give(g);
    for (std::uint32_t a = 0; a < kMemorySize; ++a) {
      if (use_[a] == Use::kInstruction) {
        const Instruction& in = instructions_[at_[a]];
        if (in.hasTarget) Refer(in.target);
        for (int i = 0; i < in.what->form.operandCount; ++i) {
          const OperandShape shape = in.what->form.operands[i].shape;
          // Only address operands earn a label. The word of a value operand may be a plain number,
          // so it creates none.
          if (shape == OperandShape::kAddress || shape == OperandShape::kIndexedAddress) {
            Refer(in.word);
          }
        }
      } else if (use_[a] == Use::kWords && !oddWord_[a] && a + 1 < kMemorySize &&
                 use_[a + 1] == Use::kWords && oddWord_[a + 1]) {
        // A complete pair of data words is taken as a possible address, high byte first: 01 00
        // refers to >0100 and gives it a label if a line can start there.
        Refer(static_cast<std::uint32_t>(image_.At(a) << 8 | image_.At(a + 1)));
      }
    }
  }

  std::string AddressText(std::uint32_t a) const {
    const auto it = operandName_.find(a);
    return it != operandName_.end() ? it->second : Hex4(a);
  }

  // Uses given names only. A value of >0100 becomes a name if the user gave one for that address,
  // but stays >0100 if the label there is the automatic L0100.
  std::string ValueText(std::uint32_t a) const {
    const auto it = givenName_.find(a);
    return it != givenName_.end() ? it->second : Hex4(a);
  }

  std::string Operands(const Instruction& in) const {
    std::string text;
    const FormDescription& form = in.what->form;
    for (int i = 0; i < form.operandCount; ++i) {
      if (i > 0) text += ',';
      const FormOperand& op = form.operands[i];
      // Stays 0 for operands held in neither register field; those shapes are written from the
      // immediate, the word, the target or the form itself.
      const int value = op.field == FormField::kSource        ? in.source
                        : op.field == FormField::kDestination ? in.destination
                                                              : 0;
      switch (op.shape) {
        case OperandShape::kA:
          text += 'A';
          break;
        case OperandShape::kB:
          text += 'B';
          break;
        case OperandShape::kStatus:
          text += "ST";
          break;
        case OperandShape::kFileRegister:
        case OperandShape::kAnyRegister:
          text += Register(value);
          break;
        case OperandShape::kPort:
          text += "P" + std::to_string(value);
          break;
        case OperandShape::kImmediate:
          text += "%" + Hex2(static_cast<unsigned>(in.immediate));
          break;
        case OperandShape::kAddress:
          text += "@" + AddressText(in.word);
          break;
        case OperandShape::kIndexedAddress:
          text += "@" + AddressText(in.word) + "(B)";
          break;
        case OperandShape::kValue:
          text += "%" + ValueText(in.word);
          break;
        case OperandShape::kIndexedValue:
          text += "%" + ValueText(in.word) + "(B)";
          break;
        case OperandShape::kIndirect:
          text += "*R" + std::to_string(value);
          break;
        case OperandShape::kJumpTarget:
          text += AddressText(in.target);
          break;
        case OperandShape::kTrapNumber:
          text += std::to_string(form.trapNumber);
          break;
      }
    }
    return text;
  }

  // ---- Lines ---------------------------------------------------------------------
  void Emit(Line line) { out_.lines.push_back(std::move(line)); }

  // RenderSource puts the '*' in front, so callers add a leading blank to their text, and an empty
  // text gives a lone '*' as a separator.
  void EmitComment(std::string text) {
    Line line;
    line.kind = Line::Kind::kComment;
    line.comment = std::move(text);
    Emit(std::move(line));
  }

  /// Does a data line have to end before `b`?
  bool Boundary(std::uint32_t b, std::uint32_t last) const { return b > last || boundary_[b]; }

  std::string AddressComment(std::uint32_t a, int length) const {
    std::string text = PlainHex4(a) + ":";
    for (int i = 0; i < length && i < kBytesPerLine; ++i) {
      text += ' ';
      text += Hex2(image_.At(a + static_cast<std::uint32_t>(i))).substr(1);
    }
    if (length > kBytesPerLine) text += " ...";
    return text;
  }

  /// The line that starts at `a` in a run ending at `last`.
  Line Item(std::uint32_t a, std::uint32_t last) const {
    Line line;
    line.address = a;
    line.kind = Line::Kind::kData;
    const Use use = use_[a];
    if (use == Use::kInstruction) {
      const Instruction& in = instructions_[at_[a]];
      line.kind = Line::Kind::kInstruction;
      line.length = in.length;
      line.mnemonic = std::string(in.what->mnemonic);
      line.operands = Operands(in);
      return line;
    }
    auto same = [&](std::uint32_t b, int n) {
      // The first byte is accepted without a test, since a label or comment at `a` belongs to this
      // very line and must not end it.
      return n == 0 || (!Boundary(b, last) && use_[b] == use);
    };
    if (use == Use::kText && Printable(image_.At(a))) {
      std::string text = "'";
      int n = 0;
      while (n < kTextPerLine && same(a + n, n) && Printable(image_.At(a + n))) {
        const char c = static_cast<char>(image_.At(a + n));
        text += c;
        // A quote inside the string is doubled, so IT'S is written 'IT''S'. The length counts
        // image bytes, not written characters, so it stays 4 here.
        if (c == '\'') text += c;
        ++n;
      }
      line.mnemonic = "TEXT";
      line.operands = text + "'";
      line.length = n;
      return line;
    }
    if (use == Use::kWords && a + 1 <= last && use_[a + 1] == Use::kWords && oddWord_[a + 1]) {
      int n = 0;
      // Boundaries are tested at the first byte of each pair only, so a comment on a second byte
      // does not split a word.
      while (n < kWordsPerLine && same(a + 2 * n, n) && a + 2 * n + 1 <= last &&
             use_[a + 2 * n + 1] == Use::kWords && oddWord_[a + 2 * n + 1]) {
        const std::uint32_t b = a + 2 * static_cast<std::uint32_t>(n);
        if (n > 0) line.operands += ',';
        line.operands +=
            AddressText(static_cast<std::uint32_t>(image_.At(b) << 8 | image_.At(b + 1)));
        ++n;
      }
      line.mnemonic = "DATA";
      line.length = 2 * n;
      return line;
    }
    int n = 0;
    // Within a text range the BYTE line stops at the next printable character, where a TEXT line
    // takes over. A word byte without a partner gets a line to itself.
    while (n < kBytesPerLine && same(a + n, n) &&
           !(use == Use::kText && Printable(image_.At(a + n))) && !(use == Use::kWords && n > 0)) {
      if (n > 0) line.operands += ',';
      line.operands += Hex2(image_.At(a + n));
      ++n;
    }
    line.mnemonic = "BYTE";
    line.length = n;
    return line;
  }

  void Lay() {
    // Comments and labels mark their boundaries before any line is made, because Item reads them
    // to decide where a data line ends.
    for (const InfoComment& c : knowledge_.comments) {
      if (!image_.Has(c.address)) continue;
      comments_[c.address].push_back(c.text);
      boundary_[c.address] = true;
      commented_[c.address] = true;
    }
    for (const auto& [address, names] : placed_) boundary_[address] = true;
    out_.lines.reserve(image_.count / 2 + 64);
    for (const std::string& text : settings_.header) EmitComment(" " + text);
    if (!equates_.empty()) EmitComment("");
    for (const GivenName& g : equates_) {
      Line line;
      line.kind = Line::Kind::kEquate;
      line.label = g.name;
      line.mnemonic = "EQU";
      line.operands = Hex4(g.address);
      Emit(std::move(line));
    }
    for (const dis::Run& run : runs_) {
      EmitComment("");
      Line origin;
      origin.kind = Line::Kind::kOrigin;
      origin.address = run.lo;
      origin.mnemonic = "AORG";
      origin.operands = Hex4(run.lo);
      Emit(std::move(origin));
      std::uint32_t a = run.lo;
      while (a <= run.hi) {
        Line line = Item(a, run.hi);
        // Looks at all bytes of the line, not just the first, so a comment placed on the second
        // byte of an instruction is printed above it instead of being lost. The flag spares a map
        // lookup for the other bytes.
        for (std::uint32_t b = a; b < a + static_cast<std::uint32_t>(line.length); ++b) {
          if (!commented_[b]) continue;
          const auto c = comments_.find(b);
          if (c == comments_.end()) continue;
          for (const std::string& text : c->second) EmitComment(" " + text);
        }
        // No label is missed by looking only at the start of a line: Placeable admits only
        // addresses where a line can start, and the boundaries make data lines break there.
        const auto names = boundary_[a] ? placed_.find(a) : placed_.end();
        if (names != placed_.end()) {
          const auto notes = labelComments_.find(a);
          if (notes != labelComments_.end()) {
            for (const std::string& text : notes->second) EmitComment(" " + text);
          }
          // A statement holds one label, so further names for the address get label lines of their
          // own just before it, and the first name goes on the statement.
          for (std::size_t i = 1; i < names->second.size(); ++i) {
            Line alone;
            alone.kind = Line::Kind::kLabel;
            alone.address = a;
            alone.label = names->second[i];
            Emit(std::move(alone));
          }
          line.label = names->second.front();
        }
        if (settings_.addresses) line.comment = AddressComment(a, line.length);
        if (line.kind == Line::Kind::kInstruction) ++out_.instructions;
        // The length has to be read before the line is moved into the output.
        a += static_cast<std::uint32_t>(line.length);
        Emit(std::move(line));
      }
    }
    Line end;
    end.kind = Line::Kind::kEnd;
    end.mnemonic = "END";
    Emit(std::move(end));
  }

  const Image& image_;
  const Knowledge& knowledge_;
  const Settings& settings_;
  const DecodeTable& table_;

  std::vector<dis::Run> runs_;
  // Last address of the run that holds the byte; 0 outside the runs.
  std::vector<std::uint32_t> runLast_ = std::vector<std::uint32_t>(kMemorySize, 0);
  std::vector<std::uint8_t> forced_ = std::vector<std::uint8_t>(kMemorySize, 0);  // RangeKind + 1
  std::vector<Use> use_ = std::vector<Use>(kMemorySize, Use::kNone);
  std::vector<bool> oddWord_ = std::vector<bool>(kMemorySize, false);
  // Index into instructions_ for the first byte of an instruction, otherwise -1.
  std::vector<std::int32_t> at_ = std::vector<std::int32_t>(kMemorySize, -1);
  std::vector<Instruction> instructions_;
  std::vector<bool> boundary_ = std::vector<bool>(kMemorySize, false);   // a label or a comment
  std::vector<bool> commented_ = std::vector<bool>(kMemorySize, false);  // an info comment

  std::set<std::string> names_;  // every given name, and the automatic ones made
  std::set<std::string> taken_;  // given names already placed or equated
  // The name an address operand is written with, given or automatic.
  std::unordered_map<std::uint32_t, std::string> operandName_;
  // Given names only, for value operands.
  std::unordered_map<std::uint32_t, std::string> givenName_;
  // The names that stand on a line at the address, in the order they were given; the first shares
  // the line with the statement.
  std::map<std::uint32_t, std::vector<std::string>> placed_;
  std::map<std::uint32_t, std::vector<std::string>> labelComments_;
  std::map<std::uint32_t, std::vector<std::string>> comments_;
  std::vector<GivenName> equates_;
  Disassembly out_;
};

// Only lengthens: a text that already reaches the column is left as it is.
void Pad(std::string& text, std::size_t column) {
  if (text.size() < column) text.resize(column, ' ');
}

}  // namespace

Disassembly Disassemble(const Image& image, const Knowledge& knowledge, const Settings& settings,
                        const DecodeTable& table) {
  return Disassembler(image, knowledge, settings, table).Run();
}

std::string RenderSource(const std::vector<Line>& lines) {
  std::string out;
  out.reserve(lines.size() * 40);
  std::string text;
  for (const Line& line : lines) {
    if (line.kind == Line::Kind::kComment) {
      out += '*';
      out += line.comment;
      out += '\n';
      continue;
    }
    text = line.label;
    // A line with a label alone ends after the label, with no trailing blanks.
    if (!line.mnemonic.empty()) {
      Pad(text, kLabelColumn);
      text += line.mnemonic;
      if (!line.operands.empty()) {
        Pad(text, kLabelColumn + kMnemonicWidth);
        text += line.operands;
      }
      if (!line.comment.empty()) {
        // The blank goes in before the padding, so a comment stays apart from operands that
        // already run past its column.
        text += ' ';
        Pad(text, kCommentColumn);
        text += line.comment;
      }
    }
    out += text;
    out += '\n';
  }
  return out;
}

// Gives the same bytes at the same addresses without relying on how the statement assembles.
// Twelve bytes become a line of 8 and a line of 4, and a line of length 0 gives none.
std::vector<Line> AsByteLines(const Line& line, const Image& image, bool addresses) {
  std::vector<Line> lines;
  std::string said = line.mnemonic + " " + line.operands;
  for (int at = 0; at < line.length; at += kBytesPerLine) {
    Line byte;
    byte.kind = Line::Kind::kData;
    byte.address = line.address + static_cast<std::uint32_t>(at);
    byte.length = std::min(kBytesPerLine, line.length - at);
    // Only the first line repeats the label, since a second definition of the name would clash.
    // The replaced statement is likewise quoted as a comment only there.
    if (at == 0) byte.label = line.label;
    byte.mnemonic = "BYTE";
    for (int i = 0; i < byte.length; ++i) {
      if (i > 0) byte.operands += ',';
      byte.operands += Hex2(image.At(byte.address + static_cast<std::uint32_t>(i)));
    }
    byte.comment = at == 0 ? said : std::string();
    if (addresses) {
      if (!byte.comment.empty()) byte.comment += "  ";
      byte.comment += PlainHex4(byte.address) + ":";
      for (int i = 0; i < byte.length; ++i) {
        byte.comment += ' ';
        byte.comment += Hex2(image.At(byte.address + static_cast<std::uint32_t>(i))).substr(1);
      }
    }
    lines.push_back(std::move(byte));
  }
  return lines;
}

}  // namespace zarn::dis
