/*
 * Ties each checksum kind to its name and width through one table, and computes the values bit by
 * bit. The lookups by kind and by name scan that table, so a new kind needs a row there and a case
 * in ComputeChecksum.
 */
#include "link/checksums.h"

#include <cctype>
#include <string>

namespace zarn::link {

namespace {

struct ChecksumRow {
  ChecksumKind kind;
  std::string_view name;
  std::uint32_t width;
};

constexpr ChecksumRow kChecksums[] = {
    {ChecksumKind::kSum8, "sum8", 1},
    {ChecksumKind::kSum16, "sum16", 2},
    {ChecksumKind::kCrc16, "crc16", 2},
    {ChecksumKind::kCrc32, "crc32", 4},
};

const ChecksumRow& Row(ChecksumKind kind) {
  for (const ChecksumRow& row : kChecksums) {
    if (row.kind == kind) return row;
  }
  // A kind without a row gets the sum8 row, so the reference is valid in any case.
  return kChecksums[0];
}

std::uint32_t Crc16(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    // Bits leave the register at bit 15, so the byte enters at the top.
    crc ^= static_cast<std::uint32_t>(data[i]) << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    // The shifts push bits above bit 15; they are cut before the next byte.
    crc &= 0xFFFF;
  }
  return crc;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    // Reflected order: the byte enters at the low end.
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return crc ^ 0xFFFFFFFF;
}

}  // namespace

std::uint32_t ChecksumWidth(ChecksumKind kind) { return Row(kind).width; }

std::string_view ChecksumName(ChecksumKind kind) { return Row(kind).name; }

bool ChecksumByName(std::string_view name, ChecksumKind& kind) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ChecksumRow& row : kChecksums) {
    if (row.name == lower) {
      kind = row.kind;
      return true;
    }
  }
  return false;
}

std::uint32_t ComputeChecksum(ChecksumKind kind, const std::uint8_t* data, std::size_t size) {
  std::uint32_t sum = 0;
  switch (kind) {
    case ChecksumKind::kSum8:
    case ChecksumKind::kSum16:
      // Wrapping at 2^32 leaves the low 16 bits right.
      for (std::size_t i = 0; i < size; ++i) sum += data[i];
      return kind == ChecksumKind::kSum8 ? sum & 0xFF : sum & 0xFFFF;
    case ChecksumKind::kCrc16:
      return Crc16(data, size);
    case ChecksumKind::kCrc32:
      return Crc32(data, size);
  }
  return 0;
}

}  // namespace zarn::link
