/*
 * Rounds a requested length up to a power of two and returns an empty string with that capacity
 * reserved, or halts the run when the length is too large.
 */
#include "services/packets.h"

#include "services/fatal_halt.h"
#include "services/text.h"

namespace zarn {

namespace {

constexpr int kLargestPacket = 16384;

}  // namespace

int PacketSize(int length) {
  if (length > kLargestPacket) return 0;
  // Doubling from 2 turns 5 into 8 and leaves 16384 as it is; zero and negative lengths give 2.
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
    std::string reason = "ERROR IN NEW$ GETTING PACKET OF LENGTH ";
    auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(length));
    for (int shift = 28; shift >= 0; shift -= 4) reason += HexDigit(v >> shift);
    FatalHalt(host, reporting, reason);
  }
  std::string packet;
  packet.reserve(static_cast<std::size_t>(size));
  return packet;
}

}  // namespace zarn
