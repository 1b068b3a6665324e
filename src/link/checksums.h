// The checksums a memory description can patch into the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link/memory_description.h"

namespace zarn::link {

/// The bytes the value takes in memory: 1, 2 or 4.
std::uint32_t ChecksumWidth(ChecksumKind kind);

/// The algorithm's name as a description writes it: sum8, sum16, crc16, crc32.
std::string_view ChecksumName(ChecksumKind kind);

/// The algorithm named `name` (any case); false when there is none.
bool ChecksumByName(std::string_view name, ChecksumKind& kind);

/// The checksum of `size` bytes at `data`: sum8 the byte sum mod 256, sum16 mod
/// 65536, crc16 CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no
/// reflection, no final XOR), crc32 the reflected CRC-32 of zlib.
std::uint32_t ComputeChecksum(ChecksumKind kind, const std::uint8_t* data, std::size_t size);

}  // namespace zarn::link
