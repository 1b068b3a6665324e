// Checksums of memory descriptions: each algorithm against its published check
// value, and the values patched into a linked image against sums this test computes
// itself from the image.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "driver/driver.h"
#include "link/checksums.h"
#include "link/linker.h"
#include "support/harness.h"

namespace zarn {
namespace {

using link::ChecksumKind;

// Runs the linker's checksum routine on a fixed text, then links a small program and recomputes
// the four values patched into its image. The helpers between the two tests are a second
// implementation of the sums and CRCs, so the expected values do not come from the code under
// test. The patched values depend on each other, since a checksum covers bytes that already hold
// the earlier ones; the recomputation therefore blanks some slots and keeps others.
TEST(LinkChecksums, EachAlgorithmGivesItsCheckValue) {
  const std::string text = "123456789";
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  struct Case {
    ChecksumKind kind;
    std::uint32_t check;
    std::uint32_t width;
  };
  // '1' to '9' add up to 477 (0x1DD).
  for (const Case& c :
       {Case{ChecksumKind::kSum8, 0xDD, 1}, Case{ChecksumKind::kSum16, 0x1DD, 2},
        Case{ChecksumKind::kCrc16, 0x29B1, 2}, Case{ChecksumKind::kCrc32, 0xCBF43926, 4}}) {
    EXPECT_EQ(link::ComputeChecksum(c.kind, data, text.size()), c.check)
        << link::ChecksumName(c.kind);
    EXPECT_EQ(link::ChecksumWidth(c.kind), c.width);
  }
  // Nothing summed: the initial values show through.
  EXPECT_EQ(link::ComputeChecksum(ChecksumKind::kCrc16, data, 0), 0xFFFFu);
  EXPECT_EQ(link::ComputeChecksum(ChecksumKind::kCrc32, data, 0), 0u);
}

// Table-driven, unlike the linker's bit-by-bit loops.
std::uint32_t TableCrc16(const std::string& bytes) {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // The index starts in the high byte because this CRC shifts left. Index 1 begins as 0x0100,
    // reaches 0x8000 after seven shifts, and the eighth drops that bit and leaves 0x1021.
    std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
    for (int k = 0; k < 8; ++k)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  std::uint16_t crc = 0xFFFF;
  for (unsigned char b : bytes)
    crc = static_cast<std::uint16_t>(crc << 8 ^ table[(crc >> 8 ^ b) & 0xFF]);
  return crc;
}

std::uint32_t TableCrc32(const std::string& bytes) {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    // The mirrored form: bits leave at the right, so index 0x80 becomes 1 after seven shifts and
    // 0xEDB88320 after the eighth.
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    table[i] = crc;
  }
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : bytes) crc = crc >> 8 ^ table[(crc ^ b) & 0xFF];
  return ~crc;
}

std::uint32_t Sum(const std::string& bytes) {
  std::uint32_t sum = 0;
  // Reading each byte as unsigned matters for values such as the fill 0xA5, which a signed char
  // would subtract.
  for (unsigned char b : bytes) sum += b;
  return sum;
}

std::uint32_t BigEndian(const std::string& image, size_t at, size_t width) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(image[at + i]);
  return value;
}

TEST(LinkChecksums, PatchedValuesMatchSumsOfTheImage) {
  MemoryHost host = test::MakeHost();
  host.files["CK.ASM"] =
      "       IDT  'CK'\n"
      "       DEF  S8,S16,C16,C32\n"
      "S8     BYTE 0\n"
      "       BYTE >5A\n"
      "S16    DATA 0\n"
      "C16    DATA 0\n"
      "C32    DATA 0,0\n"
      "       DATA >1234,>ABCD\n"
      "       END\n";
  // All four checksums cover the same 256 bytes, given once as an address range and once by the
  // region name in lower case.
  host.files["ck.cfg"] =
      "memory ROM start=0x8000 size=0x100 fill=0xA5 file=rom.bin\n"
      "place program ROM\n"
      "checksum S8 sum8 ROM\n"
      "checksum S16 sum16 0x8000-0x80FF\n"
      "checksum C16 crc16 ROM\n"
      "checksum C32 crc32 rom\n";
  ASSERT_EQ(RunAssembler({"ck;"}, host), kExitOk);
  ASSERT_EQ(RunLinker({"-C", "ck.cfg", "-o", "ck.hex", "CK.MPO"}, host), link::kLinked)
      << host.errors;
  const std::string image = host.files["rom.bin"];
  // A missing rom.bin would read as an empty string, so the size is settled before anything is
  // indexed.
  ASSERT_EQ(image.size(), 0x100u);
  EXPECT_EQ(image[1], '\x5A');
  EXPECT_EQ(image.substr(10, 4), "\x12\x34\xAB\xCD");
  EXPECT_EQ(image.substr(14), std::string(0x100 - 14, '\xA5'));  // the region's fill

  // Each checksum was computed with its own bytes and those of the later ones still 0.
  struct Slot {
    size_t at;
    size_t width;
  };
  const Slot slots[] = {{0, 1}, {2, 2}, {4, 2}, {6, 4}};
  // The image as it stood when checksum k was computed: slots before k keep their values, slot k
  // and later ones are zero.
  auto before = [&](size_t k) {
    std::string bytes = image;
    for (size_t j = k; j < std::size(slots); ++j)
      bytes.replace(slots[j].at, slots[j].width, slots[j].width, '\0');
    return bytes;
  };
  // The data bytes and 242 fill bytes add up to 0x9E12, so S8 is 0x12. S16 then counts that byte
  // too and becomes 0x9E24.
  EXPECT_EQ(BigEndian(image, 0, 1), Sum(before(0)) & 0xFF);
  EXPECT_EQ(BigEndian(image, 2, 2), Sum(before(1)) & 0xFFFF);
  EXPECT_EQ(BigEndian(image, 4, 2), TableCrc16(before(2)));
  EXPECT_EQ(BigEndian(image, 6, 4), TableCrc32(before(3)));
}

}  // namespace
}  // namespace zarn
