/*
 * Collects small helpers for the assembler: sizing text buffers, halting the run, storing numbered
 * records, formatting numbers and trimming names. An oversized packet request leads into
 * FatalHalt, which reports in the chosen form and throws, so NewPacket does not return in that
 * case.
 */
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "services/text.h"

namespace zarn {

namespace {

constexpr int kLargestPacket = 16384;
constexpr int kLineWidth = 115;

constexpr std::string_view kHaltText = "ERROR DETECTED PROGRAM HALTED";

}  // namespace

int PacketSize(int length) {
  if (length > kLargestPacket) return 0;
  int size = 2;
  while (size < length) size *= 2;
  return size;
}

std::string NewPacket(Host& host, std::int16_t length) {
  return NewPacket(host, Reporting{}, length);
}

std::string NewPacket(Host& host, const Reporting& reporting, std::int16_t length) {
  int size = PacketSize(length);
  if (size == 0) {
    // The length is widened with its sign and shown as eight digits, so 20000 reads 00004E20.
    std::string reason = "ERROR IN NEW$ GETTING PACKET OF LENGTH ";
    auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(length));
    for (int shift = 28; shift >= 0; shift -= 4) reason += HexDigit(v >> shift);
    FatalHalt(host, reporting, reason);
  }
  std::string packet;
  // Only capacity is reserved; the string returned is still empty.
  packet.reserve(static_cast<std::size_t>(size));
  return packet;
}

void WriteFatalReport(Host& host) {
  host.consoleWrite("\n? Error: " + std::string(kHaltText) + "\n");
  host.consoleWrite("  Error Code 01, Status 00\n");
}

void FatalHalt(Host& host) { FatalHalt(host, Reporting{}, {}); }

void FatalHalt(Host& host, const Reporting& reporting, std::string_view reason) {
  if (reporting.form == DiagnosticForm::kConsole) {
    if (!reason.empty()) host.consoleWrite(std::string(reason) + "\n");
    WriteFatalReport(host);
  } else {
    WriteProgramLine(host, "fatal error: " + std::string(reason.empty() ? kHaltText : reason));
  }
  throw FatalHaltError();
}

void WriteRecord(std::vector<BodyRecord>& file, int n, const char* area) {
  if (n < 1) return;
  if (static_cast<std::size_t>(n) > file.size()) {
    BodyRecord blank;
    blank.fill(' ');
    // Existing records keep their contents, and only the added ones are blank.
    file.resize(static_cast<std::size_t>(n), blank);
  }
  std::memcpy(file[static_cast<std::size_t>(n) - 1].data(), area, kRecordSize);
}

// Writes `v` at index `p` of `line`, from 1 to 115. Returns 0 when done, 1 when the field leaves
// the line and 2 for a radix other than 10 or 16; on failure nothing is written.
int FormatNumber(char* line, int p, std::int16_t v, int w, int radix) {
  if (p < 1 || p + w - 1 > kLineWidth) return 1;
  if (radix != 10 && radix != 16) return 2;
  bool negative = v < 0;
  // Widening to int first lets -32768 be negated without overflow.
  int rest = std::abs(static_cast<int>(v));
  // Digits least significant first; the value 0 produces none.
  char chars[8];
  int n = 0;
  while (rest != 0) {
    chars[n++] = HexDigit(static_cast<unsigned>(rest % radix));
    rest /= radix;
  }
  if (negative) chars[n++] = '-';
  // `w` is a minimum, so a longer number widens the field and the line limit must be tested again.
  // For -5 with `w` 4, n is 2 and the result is "00-5".
  int width = std::max(n, w);
  if (p + width - 1 > kLineWidth) return 1;
  // Left fill with "0" up to the width, in front of a "-" as well.
  char* out = line + p;
  for (int i = 0; i < width - n; ++i) *out++ = '0';
  for (int i = n - 1; i >= 0; --i) *out++ = chars[i];
  return 0;
}

// Reads exactly 60 characters and drops trailing blanks and NULs in any mixture, keeping those
// inside the name. A field of nothing else gives an empty string.
std::string BindLongName(const char* name60) {
  std::size_t n = 60;
  while (n > 0 && (name60[n - 1] == ' ' || name60[n - 1] == '\0')) --n;
  return std::string(name60, n);
}

}  // namespace zarn
