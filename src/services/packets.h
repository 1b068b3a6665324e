// Heap packets for macro-time text: power-of-two sizes up to 16384.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "services/reporting.h"

namespace zarn {

/// The smallest packet size (2, 4, ..., 16384) that holds `length`; 0 when too long.
int PacketSize(int length);

/// NEW$: a buffer with the capacity of the packet for `length`. A length above 16384
/// writes "ERROR IN NEW$ GETTING PACKET OF LENGTH " and 8 hex digits, then FatalHalt.
std::string NewPacket(Host& host, std::int16_t length);
/// The same, reporting in the given form.
std::string NewPacket(Host& host, const Reporting& reporting, std::int16_t length);

}  // namespace zarn
