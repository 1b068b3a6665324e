// Small services: heap packets for macro-time text, the fatal halt, numbered
// 116-byte records, number formatting, long file names.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "services/reporting.h"

namespace zarn {

/// Thrown by FatalHalt after its report; RunAssembler catches it (exit status 2).
struct FatalHaltError : std::runtime_error {
  FatalHaltError() : std::runtime_error("fatal halt") {}
};

/// The smallest packet size (2, 4, ..., 16384) that holds `length`; 0 when too long.
int PacketSize(int length);

/// NEW$: a buffer with the capacity of the packet for `length`. A length above 16384
/// writes "ERROR IN NEW$ GETTING PACKET OF LENGTH " and 8 hex digits, then FatalHalt.
std::string NewPacket(Host& host, std::int16_t length);
/// The same, reporting in the given form.
std::string NewPacket(Host& host, const Reporting& reporting, std::int16_t length);

/// Writes the abort report to the console and throws FatalHaltError.
[[noreturn]] void FatalHalt(Host& host);
/// The halt in the given form: in the console form `reason` (when not empty) on its
/// own line, then the abort report; in the gnu form the single line
/// "zarnasm: fatal error: REASON" on standard error (the report's text without a reason).
[[noreturn]] void FatalHalt(Host& host, const Reporting& reporting, std::string_view reason);

/// The abort report alone: a line end, "? Error: ERROR DETECTED PROGRAM HALTED" and
/// the "  Error Code" line (also used when the heap is exhausted).
void WriteFatalReport(Host& host);

/// A record of a file of numbered records (the macro body store).
inline constexpr int kRecordSize = 116;
using BodyRecord = std::array<char, kRecordSize>;

/// Record n (1-based) of a file of 116-byte records; missing records read as blanks.
/// Inline: every macro body line is read back through it at each expansion.
inline void ReadRecord(const std::vector<BodyRecord>& file, int n, char* area) {
  if (n >= 1 && static_cast<std::size_t>(n) <= file.size()) {
    std::memcpy(area, file[static_cast<std::size_t>(n) - 1].data(), kRecordSize);
  } else {
    std::memset(area, ' ', kRecordSize);
  }
}
/// Writes record n, extending the file with blank records when needed.
void WriteRecord(std::vector<BodyRecord>& file, int n, const char* area);

/// Writes v at position p (1-based) of a 115-character line (`line[1..115]`) in a
/// field of width w, radix 10 or 16: 0 done, 1 does not fit, 2 bad radix.
int FormatNumber(char* line, int p, std::int16_t v, int w, int radix);

/// The file name held in a 60-character blank-padded field (trailing blanks are not
/// part of a host file name).
std::string BindLongName(const char* name60);

}  // namespace zarn
