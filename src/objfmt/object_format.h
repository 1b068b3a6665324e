// The object-module text format: line layout, field tags and their widths, the record
// checksum, the sequence columns and the module's last line. The assembler's writer
// and the linker's reader and writer take these facts from here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>

namespace zarn::objfmt {

inline constexpr int kLineWidth = 80;    // every line, fields and sequence columns
inline constexpr int kRecordWidth = 72;  // fields, checksum, "F" and blank padding
inline constexpr int kFieldEnd = 66;     // every field ends at or before this column
inline constexpr int kNameWidth = 6;     // symbol and section names
inline constexpr int kModuleNameWidth = 8;
inline constexpr std::string_view kDataSectionName = "$DATA ";
inline constexpr std::string_view kBlankCommonName = "$BLANK";
inline constexpr std::string_view kTrailerIdentification = "XOLVEN  PC3.1 88.005";
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

/// Every field tag. The value is the character written in the object text.
enum class Tag : char {
  kModule = 'K',         // program section size, module name (8)
  kSection = 'M',        // size, section name, section number
  kLoadName = 'U',       // 0000, a LOAD name
  kReference = '4',      // 0000, an external named by REF
  kSecondary = 'V',      // 0000, an external named by SREF
  kLocalAbsolute = 'H',  // value, name (option S)
  kLocalProgram = 'G',   // value, name (option S)
  kLocalSection = 'J',   // value, name, section number (option S)
  kEntryAbsolute = '6',  // value, name
  kEntryProgram = '5',   // value, name
  kEntrySection = 'W',   // value, name, section number
  kLoadAbsolute = '9',   // address
  kLoadProgram = 'A',    // address in the program section
  kLoadData = 'S',       // address in the data section
  kLoadCommon = 'P',     // address, common number
  kWordAbsolute = 'B',   // word
  kWordProgram = 'C',    // word plus the program base
  kWordData = 'T',       // word plus the data base
  kWordCommon = 'N',     // word plus a common's base, common number
  kWordExternal = 'E',   // external number, offset
  kByte = '*',           // one byte (2 digits)
  kByteExternal = '@',   // external number, 0000: low byte of the external
  kStartAbsolute = '1',  // entry point
  kStartProgram = '2',   // entry point in the program section
  kChecksum = '7',       // checksum of the record
  kRecordEnd = 'F',      // end of the record
  kModuleEnd = ':',      // the module's last line
};

/// How a field is laid out after its tag.
struct FieldShape {
  int numbers = 0;        // 4-digit numbers: one before the name, a second after it
  int nameWidth = 0;      // 0, 6 or 8 characters after the first number
  bool byteOnly = false;  // two digits and nothing else
  int length = 0;         // characters including the tag
};

/// Every field tag with its layout.
struct ShapeEntry {
  Tag tag;
  FieldShape shape;
};

constexpr FieldShape Numbers(int count) { return {count, 0, false, 1 + 4 * count}; }
constexpr FieldShape Named(int count) {
  return {count, kNameWidth, false, 1 + 4 * count + kNameWidth};
}

inline constexpr ShapeEntry kShapes[] = {
    {Tag::kModule, {1, kModuleNameWidth, false, 1 + 4 + kModuleNameWidth}},
    {Tag::kSection, Named(2)},
    {Tag::kLoadName, Named(1)},
    {Tag::kReference, Named(1)},
    {Tag::kSecondary, Named(1)},
    {Tag::kLocalAbsolute, Named(1)},
    {Tag::kLocalProgram, Named(1)},
    {Tag::kLocalSection, Named(2)},
    {Tag::kEntryAbsolute, Named(1)},
    {Tag::kEntryProgram, Named(1)},
    {Tag::kEntrySection, Named(2)},
    {Tag::kLoadAbsolute, Numbers(1)},
    {Tag::kLoadProgram, Numbers(1)},
    {Tag::kLoadData, Numbers(1)},
    {Tag::kLoadCommon, Numbers(2)},
    {Tag::kWordAbsolute, Numbers(1)},
    {Tag::kWordProgram, Numbers(1)},
    {Tag::kWordData, Numbers(1)},
    {Tag::kWordCommon, Numbers(2)},
    {Tag::kWordExternal, Numbers(2)},
    {Tag::kByte, {0, 0, true, 3}},
    {Tag::kByteExternal, Numbers(2)},
    {Tag::kStartAbsolute, Numbers(1)},
    {Tag::kStartProgram, Numbers(1)},
};

/// The entry of kShapes for each character code below 128, -1 for none: a field's
/// shape is found without a search.
constexpr std::array<std::int8_t, 128> MakeShapeIndex() {
  std::array<std::int8_t, 128> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < std::size(kShapes); ++i) {
    index[static_cast<unsigned char>(kShapes[i].tag)] = static_cast<std::int8_t>(i);
  }
  return index;
}
inline constexpr std::array<std::int8_t, 128> kShapeIndex = MakeShapeIndex();

/// The layout of the field with tag `c`; nullptr for a character that is no field tag
/// (the checksum, "F" and ":" included: they are not fields of a record).
constexpr const FieldShape* FindFieldShape(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  if (code >= kShapeIndex.size() || kShapeIndex[code] < 0) return nullptr;
  return &kShapes[static_cast<std::size_t>(kShapeIndex[code])].shape;
}
constexpr const FieldShape& ShapeOf(Tag tag) { return *FindFieldShape(static_cast<char>(tag)); }

/// True when a field of `length` characters still fits on a line that already holds
/// `charsOnLine` characters.
constexpr bool FieldFits(int charsOnLine, int length) { return charsOnLine + length <= kFieldEnd; }

/// 0 minus the sum of the character codes of `text`, added to `checksum` (mod 65536).
constexpr std::uint16_t SubtractCodes(std::uint16_t checksum, std::string_view text) {
  for (char c : text)
    checksum = static_cast<std::uint16_t>(checksum - static_cast<unsigned char>(c));
  return checksum;
}

/// The two upper-case hexadecimal digits of every byte value and the sum of their
/// character codes, so that a field and its share of the checksum come from lookups.
struct HexPairTable {
  std::array<char, 512> digits{};
  std::array<std::uint8_t, 256> codeSum{};
};
constexpr HexPairTable MakeHexPairTable() {
  HexPairTable t;
  for (std::size_t b = 0; b < 256; ++b) {
    t.digits[2 * b] = kHexDigits[b >> 4];
    t.digits[2 * b + 1] = kHexDigits[b & 0xF];
    t.codeSum[b] = static_cast<std::uint8_t>(t.digits[2 * b] + t.digits[2 * b + 1]);
  }
  return t;
}
inline constexpr HexPairTable kHexPairs = MakeHexPairTable();

/// Stores the 2 digits of `byte` at `out`; returns the sum of their codes.
inline unsigned PutHex2(char* out, std::uint8_t byte) {
  std::memcpy(out, &kHexPairs.digits[2 * byte], 2);
  return kHexPairs.codeSum[byte];
}

/// Stores the 4 digits of `value` at `out`; returns the sum of their codes.
inline unsigned PutHex4(char* out, std::uint16_t value) {
  return PutHex2(out, static_cast<std::uint8_t>(value >> 8)) +
         PutHex2(out + 2, static_cast<std::uint8_t>(value));
}

/// Appends 4 upper-case hexadecimal digits.
void AppendHex4(std::string& out, std::uint16_t value);
/// Appends 2 upper-case hexadecimal digits.
void AppendHex2(std::string& out, std::uint8_t value);

/// Columns 73 to 80: the module name with its last characters replaced by `sequence`
/// in decimal, units digit last.
std::array<char, kModuleNameWidth> SequenceColumns(std::string_view moduleName8, int sequence);

/// The run date "MM-DD-YY" and time "HH:MM:SS" of a module's last line.
std::array<char, 8> RunDateText(const std::tm& t);
std::array<char, 8> RunTimeText(const std::tm& t);

/// Columns 1 to 59 of a module's last line: ":", the name right-aligned in 14 columns,
/// date and time right-aligned in 10 columns each, 4 blanks, the identification.
std::string TrailerFields(std::string_view moduleName8, std::string_view date8,
                          std::string_view time8);

/// Where the lines of a module go: each line whole, its LF included, in one call.
class LineSink {
 public:
  virtual void WriteLine(std::string_view line) = 0;

 protected:
  ~LineSink() = default;
};

/// Packs fields into records: a field goes on the current line while it ends by column
/// 66, otherwise the record is closed with its checksum and "F" and the field starts
/// the next line. Each line is padded to column 72 and carries the sequence columns.
/// A line is composed in place and handed to the sink when it ends.
class RecordWriter {
 public:
  /// A new module: checksum and line count back to 0.
  void StartModule();
  /// The 8-character module name of the header and the sequence columns; it is read
  /// whenever a line ends, so it must stay valid while fields are written.
  void SetModuleName(std::string_view moduleName8) { moduleName_ = moduleName8; }
  /// A field of numbers only (tags 9 A S P B C T N E @ 1 2 and the first half of K);
  /// a field that does not fit the record starts the next one.
  [[gnu::always_inline]] void NumberField(LineSink& sink, Tag tag, std::uint16_t first,
                                          std::uint16_t second = 0) {
    if (!FieldFits(column_, ShapeOf(tag).length)) {
      NumberFieldOnNewRecord(sink, tag, first, second);
      return;
    }
    PutNumberField(tag, first, second);
  }
  /// A field with a 6-character name (M U 4 V H G J 6 5 W).
  void NamedField(LineSink& sink, Tag tag, std::uint16_t first, std::string_view name6,
                  std::uint16_t second = 0);
  /// "K", the size and the 8-character module name.
  void ModuleHeader(LineSink& sink, std::uint16_t programSize);
  /// "*" and two digits.
  void ByteField(LineSink& sink, std::uint8_t byte);
  /// Closes the current record: "7", the checksum, "F", the rest of the line.
  void CloseRecord(LineSink& sink);
  /// Closes the record and writes the module's last line.
  void WriteTrailer(LineSink& sink, std::string_view date8, std::string_view time8);

 private:
  /// Puts `text` on the line and into the checksum (no more than the record holds).
  void Counted(std::string_view text);
  void EndLine(LineSink& sink);
  /// Closes the record, then puts the number field on the new line.
  void NumberFieldOnNewRecord(LineSink& sink, Tag tag, std::uint16_t first, std::uint16_t second);
  /// Puts a number field on the line and into the checksum; there is room for it.
  [[gnu::always_inline]] void PutNumberField(Tag tag, std::uint16_t first, std::uint16_t second) {
    const int numbers = ShapeOf(tag).numbers;
    char* out = line_.data() + column_;
    out[0] = static_cast<char>(tag);
    unsigned codes = static_cast<unsigned char>(tag) + PutHex4(out + 1, first);
    if (numbers == 2) codes += PutHex4(out + 5, second);
    checksum_ = static_cast<std::uint16_t>(checksum_ - codes);
    column_ += 1 + 4 * numbers;
  }

  std::string_view moduleName_;
  std::uint16_t checksum_ = 0;
  int sequence_ = 0;
  int column_ = 0;                           // characters on the current line
  std::array<char, kLineWidth + 1> line_{};  // the line being composed and its LF
};

/// A sink that collects the lines in a string.
class StringSink : public LineSink {
 public:
  void WriteLine(std::string_view line) override { text_.append(line); }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

}  // namespace zarn::objfmt
