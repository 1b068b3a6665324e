#include "objfmt/object_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace zarn::objfmt {

namespace {

struct ShapeEntry {
  Tag tag;
  FieldShape shape;
};

constexpr FieldShape Numbers(int count) { return {count, 0, false, 1 + 4 * count}; }
constexpr FieldShape Named(int count) {
  return {count, kNameWidth, false, 1 + 4 * count + kNameWidth};
}

constexpr ShapeEntry kShapes[] = {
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
constexpr std::array<std::int8_t, 128> kShapeIndex = MakeShapeIndex();

constexpr std::string_view kBlanks =
    "                                                                                ";

void SetTwoDigitFields(std::array<char, 8>& field, const int (&values)[3], char separator) {
  for (int i = 0; i < 3; ++i) {
    field[i * 3] = static_cast<char>('0' + values[i] / 10 % 10);
    field[i * 3 + 1] = static_cast<char>('0' + values[i] % 10);
    if (i < 2) field[i * 3 + 2] = separator;
  }
}

void AppendRightAligned(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

/// The 4 hexadecimal digits of `value` at `out`, composed in place (a field is written
/// for every two bytes of code).
void PutHex4(char* out, std::uint16_t value) {
  for (int i = 3; i >= 0; --i, value = static_cast<std::uint16_t>(value >> 4)) {
    out[i] = kHexDigits[value & 0xF];
  }
}

}  // namespace

const FieldShape* FindFieldShape(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  if (code >= kShapeIndex.size() || kShapeIndex[code] < 0) return nullptr;
  return &kShapes[static_cast<std::size_t>(kShapeIndex[code])].shape;
}

void AppendHex4(std::string& out, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[(value >> shift) & 0xF]);
}

void AppendHex2(std::string& out, std::uint8_t value) {
  out.push_back(kHexDigits[value >> 4]);
  out.push_back(kHexDigits[value & 0xF]);
}

std::array<char, kModuleNameWidth> SequenceColumns(std::string_view moduleName8, int sequence) {
  std::array<char, kModuleNameWidth> columns;
  columns.fill(' ');
  std::copy_n(moduleName8.begin(), std::min<size_t>(moduleName8.size(), columns.size()),
              columns.begin());
  const std::string digits = std::to_string(sequence);
  for (size_t i = 0; i < digits.size() && i < columns.size(); ++i) {
    columns[columns.size() - 1 - i] = digits[digits.size() - 1 - i];
  }
  return columns;
}

std::array<char, 8> RunDateText(const std::tm& t) {
  std::array<char, 8> text;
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

void RecordWriter::startModule() {
  checksum_ = 0;
  sequence_ = 0;
}

void RecordWriter::counted(LineSink& sink, std::string_view text) {
  checksum_ = SubtractCodes(checksum_, text);
  column_ += static_cast<int>(text.size());
  sink.write(text);
}

void RecordWriter::reserve(LineSink& sink, int length) {
  if (FieldFits(column_, length)) return;
  closeRecord(sink);
}

void RecordWriter::closeRecord(LineSink& sink) {
  counted(sink, std::string_view("7", 1));
  std::string tail;
  AppendHex4(tail, checksum_);
  tail.push_back(static_cast<char>(Tag::kRecordEnd));
  column_ += static_cast<int>(tail.size());
  sink.write(tail);
  endLine(sink);
  checksum_ = 0;
}

void RecordWriter::endLine(LineSink& sink) {
  if (column_ < kRecordWidth) sink.write(kBlanks.substr(0, kRecordWidth - column_));
  ++sequence_;
  const auto columns = SequenceColumns(moduleName_, sequence_);
  sink.write(std::string_view(columns.data(), columns.size()));
  sink.endLine();
  column_ = 0;
}

void RecordWriter::numberField(LineSink& sink, Tag tag, std::uint16_t first, std::uint16_t second) {
  const FieldShape& shape = ShapeOf(tag);
  const int numbers = shape.numbers;
  reserve(sink, 1 + 4 * numbers);
  char field[9];
  field[0] = static_cast<char>(tag);
  PutHex4(field + 1, first);
  if (numbers == 2) PutHex4(field + 5, second);
  counted(sink, std::string_view(field, static_cast<std::size_t>(1 + 4 * numbers)));
}

void RecordWriter::namedField(LineSink& sink, Tag tag, std::uint16_t first, std::string_view name6,
                              std::uint16_t second) {
  const FieldShape& shape = ShapeOf(tag);
  reserve(sink, shape.length);
  std::string field(1, static_cast<char>(tag));
  AppendHex4(field, first);
  field.append(name6.substr(0, kNameWidth));
  if (name6.size() < kNameWidth) field.append(kNameWidth - name6.size(), ' ');
  if (shape.numbers == 2) AppendHex4(field, second);
  counted(sink, field);
}

void RecordWriter::moduleHeader(LineSink& sink, std::uint16_t programSize) {
  numberField(sink, Tag::kModule, programSize);
  counted(sink, moduleName_);
}

void RecordWriter::byteField(LineSink& sink, std::uint8_t byte) {
  reserve(sink, ShapeOf(Tag::kByte).length);
  const char field[3] = {static_cast<char>(Tag::kByte), kHexDigits[byte >> 4],
                         kHexDigits[byte & 0xF]};
  counted(sink, std::string_view(field, 3));
}

void RecordWriter::writeTrailer(LineSink& sink, std::string_view date8, std::string_view time8) {
  closeRecord(sink);
  counted(sink, TrailerFields(moduleName_, date8, time8));
  endLine(sink);
}

}  // namespace zarn::objfmt
