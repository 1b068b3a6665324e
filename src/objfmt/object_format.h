// The object-module text format: line layout, field tags and their widths, the record
// checksum, the sequence columns and the module's last line. The assembler's writer
// and the linker's reader and writer take these facts from here and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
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

/// The layout of the field with tag `c`; nullptr for a character that is no field tag
/// (the checksum, "F" and ":" included: they are not fields of a record).
const FieldShape* FindFieldShape(char c);
inline const FieldShape& ShapeOf(Tag tag) { return *FindFieldShape(static_cast<char>(tag)); }

/// True when a field of `length` characters still fits on a line that already holds
/// `charsOnLine` characters.
constexpr bool FieldFits(int charsOnLine, int length) { return charsOnLine + length <= kFieldEnd; }

/// 0 minus the sum of the character codes of `text`, added to `checksum` (mod 65536).
constexpr std::uint16_t SubtractCodes(std::uint16_t checksum, std::string_view text) {
  for (char c : text)
    checksum = static_cast<std::uint16_t>(checksum - static_cast<unsigned char>(c));
  return checksum;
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

/// Where the lines of a module go.
class LineSink {
 public:
  virtual void write(std::string_view text) = 0;
  virtual void endLine() = 0;

 protected:
  ~LineSink() = default;
};

/// Packs fields into records: a field goes on the current line while it ends by column
/// 66, otherwise the record is closed with its checksum and "F" and the field starts
/// the next line. Each line is padded to column 72 and carries the sequence columns.
class RecordWriter {
 public:
  /// A new module: checksum and line count back to 0.
  void startModule();
  /// The 8-character module name of the header and the sequence columns; it is read
  /// whenever a line ends, so it must stay valid while fields are written.
  void setModuleName(std::string_view moduleName8) { moduleName_ = moduleName8; }
  /// A field of numbers only (tags 9 A S P B C T N E @ 1 2 and the first half of K).
  void numberField(LineSink& sink, Tag tag, std::uint16_t first, std::uint16_t second = 0);
  /// A field with a 6-character name (M U 4 V H G J 6 5 W).
  void namedField(LineSink& sink, Tag tag, std::uint16_t first, std::string_view name6,
                  std::uint16_t second = 0);
  /// "K", the size and the 8-character module name.
  void moduleHeader(LineSink& sink, std::uint16_t programSize);
  /// "*" and two digits.
  void byteField(LineSink& sink, std::uint8_t byte);
  /// Closes the current record: "7", the checksum, "F", the rest of the line.
  void closeRecord(LineSink& sink);
  /// Closes the record and writes the module's last line.
  void writeTrailer(LineSink& sink, std::string_view date8, std::string_view time8);

 private:
  void reserve(LineSink& sink, int length);
  void counted(LineSink& sink, std::string_view text);
  void endLine(LineSink& sink);

  std::string_view moduleName_;
  std::uint16_t checksum_ = 0;
  int sequence_ = 0;
  int column_ = 0;  // characters on the current line
};

/// A sink that collects the lines in a string, each ended by LF.
class StringSink : public LineSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  void endLine() override { text_.push_back('\n'); }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

}  // namespace zarn::objfmt
