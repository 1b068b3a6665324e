/*
 * Turns numbers, names and bytes into the fixed-width lines of an object module. The field methods
 * append at column_ in line_ and lower checksum_ by the codes they place; a field that would pass
 * column 66 first goes through CloseRecord, which seals the record and leaves the line to EndLine.
 * EndLine pads, numbers and hands over the line, then rewinds column_. A module runs from
 * StartModule through its fields to WriteTrailer, with the module name set before the first line
 * ends.
 */
#include "objfmt/object_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace zarn::objfmt {

namespace {

void SetTwoDigitFields(std::array<char, 8>& field, const int (&values)[3], char separator) {
  for (int i = 0; i < 3; ++i) {
    // The second % 10 keeps the tens place a single digit, so 9 gives "09" and 124 would give
    // "24".
    field[i * 3] = static_cast<char>('0' + values[i] / 10 % 10);
    field[i * 3 + 1] = static_cast<char>('0' + values[i] % 10);
    if (i < 2) field[i * 3 + 2] = separator;
  }
}

void AppendRightAligned(std::string& out, std::string_view text, size_t width) {
  // Text wider than the column is appended whole and shifts whatever follows it.
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace

void AppendHex4(std::string& out, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[(value >> shift) & 0xF]);
}

void AppendHex2(std::string& out, std::uint8_t value) {
  out.push_back(kHexDigits[value >> 4]);
  out.push_back(kHexDigits[value & 0xF]);
}

// Digits overwrite the name from the right: "ABCDEFGH" with 123 gives "ABCDE123". Zero still
// writes one digit, and digits beyond the eighth are dropped.
std::array<char, kModuleNameWidth> SequenceColumns(std::string_view moduleName8, int sequence) {
  std::array<char, kModuleNameWidth> columns;
  columns.fill(' ');
  std::copy_n(moduleName8.begin(), std::min<size_t>(moduleName8.size(), columns.size()),
              columns.begin());
  // The digits from the units leftwards, as many as the columns hold.
  unsigned n = static_cast<unsigned>(sequence);
  for (std::size_t i = columns.size(); i-- > 0;) {
    columns[i] = static_cast<char>('0' + n % 10);
    n /= 10;
    if (n == 0) break;
  }
  return columns;
}

std::array<char, 8> RunDateText(const std::tm& t) {
  std::array<char, 8> text;
  // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 124 prints as 24.
  SetTwoDigitFields(text, {t.tm_mon + 1, t.tm_mday, t.tm_year % 100}, '-');
  return text;
}

std::array<char, 8> RunTimeText(const std::tm& t) {
  std::array<char, 8> text;
  SetTwoDigitFields(text, {t.tm_hour, t.tm_min, t.tm_sec}, ':');
  return text;
}

std::string TrailerFields(std::string_view moduleName8, std::string_view date8,
                          std::string_view time8) {
  std::string line(1, static_cast<char>(Tag::kModuleEnd));
  AppendRightAligned(line, moduleName8, 14);
  AppendRightAligned(line, date8, 10);
  AppendRightAligned(line, time8, 10);
  line += "    ";
  line += kTrailerIdentification;
  return line;
}

// The trailer's characters leave checksum_ nonzero, so the next module needs this reset. column_
// is already 0 after a finished line.
void RecordWriter::StartModule() {
  checksum_ = 0;
  sequence_ = 0;
}

void RecordWriter::Counted(std::string_view text) {
  const std::size_t room = static_cast<std::size_t>(kRecordWidth - column_);
  if (text.size() > room) text = text.substr(0, room);
  std::copy(text.begin(), text.end(), line_.data() + column_);
  checksum_ = SubtractCodes(checksum_, text);
  column_ += static_cast<int>(text.size());
}

// Fields stop at column 66, so these six characters end at 72 at the latest. A record with no
// fields yields 0 - 55 = FFC9, written "7FFC9F".
void RecordWriter::CloseRecord(LineSink& sink) {
  // "7" is counted in the checksum, the checksum itself and "F" are not.
  char* out = line_.data() + column_;
  out[0] = static_cast<char>(Tag::kChecksum);
  checksum_ = static_cast<std::uint16_t>(checksum_ - static_cast<unsigned char>(Tag::kChecksum));
  PutHex4(out + 1, checksum_);
  out[5] = static_cast<char>(Tag::kRecordEnd);
  column_ += 6;
  EndLine(sink);
  checksum_ = 0;
}

void RecordWriter::EndLine(LineSink& sink) {
  std::fill(line_.data() + column_, line_.data() + kRecordWidth, ' ');
  ++sequence_;
  const auto columns = SequenceColumns(moduleName_, sequence_);
  std::copy(columns.begin(), columns.end(), line_.data() + kRecordWidth);
  line_[kLineWidth] = '\n';
  sink.WriteLine(std::string_view(line_.data(), line_.size()));
  column_ = 0;
}

void RecordWriter::NumberFieldOnNewRecord(LineSink& sink, Tag tag, std::uint16_t first,
                                          std::uint16_t second) {
  CloseRecord(sink);
  PutNumberField(tag, first, second);
}

void RecordWriter::NamedField(LineSink& sink, Tag tag, std::uint16_t first, std::string_view name6,
                              std::uint16_t second) {
  const FieldShape& shape = ShapeOf(tag);
  if (!FieldFits(column_, shape.length)) CloseRecord(sink);
  // Taken only after a possible CloseRecord, which moves column_ back to 0.
  char* out = line_.data() + column_;
  out[0] = static_cast<char>(tag);
  PutHex4(out + 1, first);
  const std::string_view name = name6.substr(0, kNameWidth);
  // A short name is blank-filled to six characters, which keeps the second number at offset 11.
  std::fill(std::copy(name.begin(), name.end(), out + 5), out + 5 + kNameWidth, ' ');
  if (shape.numbers == 2) PutHex4(out + 5 + kNameWidth, second);
  const std::string_view field(out, static_cast<std::size_t>(shape.length));
  checksum_ = SubtractCodes(checksum_, field);
  column_ += shape.length;
}

void RecordWriter::ModuleHeader(LineSink& sink, std::uint16_t programSize) {
  // The fit test uses the full K length of 13, but only 5 characters are placed here, so the name
  // that follows stays on the same line.
  NumberField(sink, Tag::kModule, programSize);
  Counted(moduleName_);
}

void RecordWriter::ByteField(LineSink& sink, std::uint8_t byte) {
  const int length = ShapeOf(Tag::kByte).length;
  if (!FieldFits(column_, length)) CloseRecord(sink);
  char* out = line_.data() + column_;
  out[0] = static_cast<char>(Tag::kByte);
  // For byte 41 hex the codes are 42 + 52 + 49 = 143.
  const unsigned codes = static_cast<unsigned char>(Tag::kByte) + PutHex2(out + 1, byte);
  checksum_ = static_cast<std::uint16_t>(checksum_ - codes);
  column_ += length;
}

void RecordWriter::WriteTrailer(LineSink& sink, std::string_view date8, std::string_view time8) {
  CloseRecord(sink);
  Counted(TrailerFields(moduleName_, date8, time8));
  EndLine(sink);
}

}  // namespace zarn::objfmt
