/*
 * Turns Intel HEX, S-record and binary input into an Image of up to 64 KB and finds the stretches
 * of present bytes in it. The two text readers go line by line: a line is trimmed, its digit pairs
 * become a record buffer, length and checksum are checked, and only then do data bytes reach the
 * image through PutBytes. The binary reader checks the total size once and stores directly. A
 * reader stops at the first fault, describes it in the InputFault and returns false; bytes placed
 * by earlier records stay in the image.
 */
#include "dis/image.h"

#include <cstdio>

#include "dis/messages.h"

namespace zarn::dis {

namespace {

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// Gives the value of a digit of either case, or -1, which HexBytes tests for to refuse the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// The bytes of the hexadecimal digit pairs of `text`; false on an odd count or a
/// character that is no digit.
bool HexBytes(std::string_view text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    // The even length checked above keeps `i + 1` inside the text.
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return true;
}

/// The line with trailing blanks (and a DOS end-of-file mark) taken off.
std::string_view Trim(std::string_view line) {
  // Leading spaces and tabs go as well, so an indented record still has its mark at index 0.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                           line.back() == '\x1A')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// Quotes an input line for a message. Only the first 40 characters are kept, and a byte outside
// printable ASCII becomes '?', so control codes in a malformed file do not get into the message.
std::string Shown(std::string_view line) {
  std::string text(line.substr(0, 40));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  return "'" + text + (line.size() > 40 ? "...'" : "'");
}

/// Puts `data` at `address`; a byte given before with another value is a fault.
bool PutBytes(Image& image, std::uint32_t address, const std::uint8_t* data, std::size_t n,
              int line, InputFault& fault) {
  // The end may equal kMemorySize: 16 bytes at 0xFFF0 end at 0x10000 and fit, 17 do not.
  if (address + n > kMemorySize) {
    fault = {line, Text(Message::kAbove64K, {Hex(address, 4)})};
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    // The same value given again passes, so overlapping records that agree are accepted.
    if (image.Has(at) && image.At(at) != data[i]) {
      fault = {line, Text(Message::kByteTwice, {Hex(at, 4)})};
      return false;
    }
    image.Put(at, data[i]);
  }
  return true;
}

}  // namespace

std::vector<Run> Runs(const Image& image) {
  std::vector<Run> runs;
  for (std::uint32_t a = 0; a < kMemorySize; ++a) {
    if (!image.present[a]) continue;
    // Extends the last run when this address follows it directly: addresses 0, 1 and 4 give {0, 1}
    // and {4, 4}.
    if (!runs.empty() && runs.back().hi + 1 == a) {
      runs.back().hi = a;
    } else {
      runs.push_back({a, a});
    }
  }
  return runs;
}

bool ReadIntelHex(InputFile& file, Image& image, InputFault& fault) {
  std::string_view raw;
  std::vector<std::uint8_t> record;
  std::uint32_t base = 0;
  int line = 0;
  while (file.NextLine(raw)) {
    ++line;
    const std::string_view text = Trim(raw);
    if (text.empty()) continue;
    // A record is a count, two address bytes, a type, the data and a checksum, hence five bytes
    // plus the count. The minimum size is tested before record[0] is read, as the buffer may be
    // empty.
    if (text[0] != ':' || !HexBytes(text.substr(1), record) || record.size() < 5 ||
        record.size() != 5u + record[0]) {
      fault = {line, Text(Message::kHexRecord, {Shown(text)})};
      return false;
    }
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < record.size(); ++i)
      sum = static_cast<std::uint8_t>(sum + record[i]);
    // The record with its checksum adds up to zero modulo 256. In ":00000001FF" the sum is 0x01,
    // so 0xFF is expected.
    const auto expected = static_cast<std::uint8_t>(0x100 - sum);
    if (record.back() != expected) {
      fault = {line, Text(Message::kHexChecksum, {Hex(record.back(), 2), Hex(expected, 2)})};
      return false;
    }
    const std::uint32_t count = record[0];
    const std::uint32_t offset = static_cast<std::uint32_t>(record[1] << 8 | record[2]);
    const std::uint8_t* data = record.data() + 4;
    switch (record[3]) {
      case 0x00:
        if (!PutBytes(image, base + offset, data, count, line, fault)) return false;
        break;
      case 0x01:
        return true;
      case 0x02:
      case 0x04:
        if (count != 2) {
          fault = {line, Text(Message::kHexRecord, {Shown(text)})};
          return false;
        }
        // A segment base counts in 16-byte steps, a linear base gives the upper 16 bits: 0x1000 in
        // type 02 and 0x0001 in type 04 both give 0x10000.
        base = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << (record[3] == 0x02 ? 4 : 16);
        break;
      case 0x03:
      case 0x05:
        if (count != 4) {
          fault = {line, Text(Message::kHexRecord, {Shown(text)})};
          return false;
        }
        image.entry = static_cast<std::uint16_t>(data[2] << 8 | data[3]);
        break;
      default:
        fault = {line, Text(Message::kHexType, {Hex(record[3], 2)})};
        return false;
    }
  }
  return true;
}

bool ReadSRecords(InputFile& file, Image& image, InputFault& fault) {
  std::string_view raw;
  std::vector<std::uint8_t> record;
  int line = 0;
  while (file.NextLine(raw)) {
    ++line;
    const std::string_view text = Trim(raw);
    if (text.empty()) continue;
    const char type = text.size() >= 2 && text[0] == 'S' ? text[1] : '?';
    // The '?' set for a line without 'S' and a type lies above '9' in ASCII, so it fails here
    // before substr(2) is reached.
    if (type < '0' || type > '9' || type == '4' || !HexBytes(text.substr(2), record) ||
        record.size() < 3 || record.size() != 1u + record[0]) {
      fault = {line, Text(Message::kSRecord, {Shown(text)})};
      return false;
    }
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < record.size(); ++i)
      sum = static_cast<std::uint8_t>(sum + record[i]);
    // Here the checksum is the ones' complement: "S9030000FC" sums to 0x03, and ~0x03 is 0xFC.
    const auto expected = static_cast<std::uint8_t>(~sum);
    if (record.back() != expected) {
      fault = {line, Text(Message::kSRecordChecksum, {Hex(record.back(), 2), Hex(expected, 2)})};
      return false;
    }
    // The address takes 2, 3 or 4 bytes by the type.
    const int width = type == '2' || type == '8' ? 3 : type == '3' || type == '7' ? 4 : 2;
    if (record.size() < static_cast<std::size_t>(width) + 2) {
      fault = {line, Text(Message::kSRecord, {Shown(text)})};
      return false;
    }
    std::uint32_t address = 0;
    for (int i = 0; i < width; ++i) address = address << 8 | record[1 + i];
    const std::uint8_t* data = record.data() + 1 + width;
    // Takes off the count byte, the checksum and the address: an S1 record of 6 bytes in all
    // carries 2 data bytes.
    const std::size_t count = record.size() - 2 - static_cast<std::size_t>(width);
    if (type >= '1' && type <= '3') {
      if (!PutBytes(image, address, data, count, line, fault)) return false;
    } else if (type >= '7') {
      // Checked before the cast below, which would drop the upper bits.
      if (address >= kMemorySize) {
        fault = {line, Text(Message::kAbove64K, {Hex(address, 4)})};
        return false;
      }
      image.entry = static_cast<std::uint16_t>(address);
    }
  }
  return true;
}

bool ReadBinary(std::string_view data, std::uint32_t base, Image& image, InputFault& fault) {
  if (base + data.size() > kMemorySize) {
    fault = {0, Text(Message::kAbove64K, {Hex(static_cast<std::uint32_t>(kMemorySize), 5)})};
    return false;
  }
  for (std::size_t i = 0; i < data.size(); ++i) {
    image.Put(base + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(data[i]));
  }
  return true;
}

}  // namespace zarn::dis
