// Small services: packet sizes and the fatal halt, number formatting, the record
// file, long names, the error-trap switch and the output column.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/memory_host.h"
#include "services/fatal_halt.h"
#include "services/packets.h"
#include "services/records.h"
#include "services/text.h"

namespace zarn {
namespace {

// Exercises the run-time services one at a time, straight through their functions, on plain
// buffers or a MemoryHost built inside the test, so no state passes from one test to the next. A
// halt shows itself twice: as text on host.console and as a thrown FatalHaltError, which lets a
// test catch it and then read the console. The buffer tests fill their memory with a known
// character first, so that a write or read outside the proper field changes the compared result.
const std::string kHaltReport =
    "\n? Error: ERROR DETECTED PROGRAM HALTED\n  Error Code 01, Status 00\n";

TEST(NewPacket, SmallestPacketThatHoldsTheLength) {
  struct Case {
    int length;
    int size;
  };
  // Sizes are powers of two from 2 to 16384: 5 needs 8, and 8193 already needs 16384. Zero and
  // negative lengths still get the smallest packet, and 0 means that no packet is large enough.
  const Case cases[] = {{-7, 2}, {0, 2},     {1, 2},        {2, 2},         {3, 4},     {4, 4},
                        {5, 8},  {116, 128}, {8193, 16384}, {16384, 16384}, {16385, 0}, {32767, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    EXPECT_EQ(PacketSize(c.length), c.size);
    // Lengths without a packet are left out here because NewPacket halts on them.
    if (c.size != 0) {
      MemoryHost host;
      std::string packet = NewPacket(host, static_cast<std::int16_t>(c.length));
      // The packet comes back empty with its room reserved, so capacity is what shows the size.
      EXPECT_GE(packet.capacity(), static_cast<std::size_t>(c.size));
      EXPECT_TRUE(packet.empty());
      EXPECT_EQ(host.console, "");
    }
  }
}

TEST(NewPacket, TooLongHaltsWithTheLengthInHex) {
  struct Case {
    std::int16_t length;
    const char* hex;
  };
  const Case cases[] = {{16385, "00004001"}, {20000, "00004E20"}, {32767, "00007FFF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    MemoryHost host;
    EXPECT_THROW(NewPacket(host, c.length), FatalHaltError);
    // The message ends its own line and the report begins with a newline, so a blank line stands
    // between them.
    EXPECT_EQ(host.console,
              std::string("ERROR IN NEW$ GETTING PACKET OF LENGTH ") + c.hex + "\n" + kHaltReport);
  }
}

TEST(FatalHalt, ReportsAndThrows) {
  MemoryHost host;
  host.ConsoleWrite("partial line");
  EXPECT_THROW(FatalHalt(host), FatalHaltError);
  // The report's leading newline ends whatever line was in progress.
  EXPECT_EQ(host.console, "partial line" + kHaltReport);
}

TEST(FormatNumber, FieldsAndLimits) {
  struct Case {
    int p;
    int v;
    int w;
    int radix;
    int status;
    std::string written;  // the characters from position p on (nothing when status != 0)
  };
  // Positions count from 1 and a field may reach column 115: width 3 fits at 113 (113 to 115) but
  // not at 114. The width is a minimum, so -12 in width 1 takes three characters. Zeros pad to the
  // left of the sign, as in 00-5. Status 1 means a bad position or a field that does not fit, 2 a
  // radix other than 10 or 16.
  const Case cases[] = {
      {1, 0, 1, 10, 0, "0"},
      {1, 7, 1, 10, 0, "7"},
      {1, -12, 1, 10, 0, "-12"},
      {1, 255, 1, 10, 0, "255"},
      {10, 255, 4, 16, 0, "00FF"},
      {10, 43981, 1, 16, 0, "-5433"},  // the 16-bit value of >ABCD is negative
      {1, -32768, 1, 10, 0, "-32768"},
      {1, -32768, 1, 16, 0, "-8000"},
      {1, 42, 6, 10, 0, "000042"},
      {1, -5, 4, 10, 0, "00-5"},
      {1, 0, 0, 10, 0, ""},
      {113, 999, 3, 10, 0, "999"},
      {115, 9, 1, 10, 0, "9"},
      {114, 1, 3, 10, 1, ""},    // the field would end in column 116
      {114, 255, 1, 10, 1, ""},  // grows to 3 characters past column 115
      {113, -12, 1, 10, 0, "-12"},
      {113, 1234, 1, 10, 1, ""},
      {1, 5, 1, 8, 2, ""},
      {1, 5, 1, 2, 2, ""},
      {114, 5, 3, 8, 1, ""},  // the width is checked before the radix
      {0, 5, 1, 10, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("p=" + std::to_string(c.p) + " v=" + std::to_string(c.v) +
                 " w=" + std::to_string(c.w) + " radix=" + std::to_string(c.radix));
    // Indexes 0 and 116 lie outside the usable columns and act as guards.
    char line[117];
    std::memset(line, '.', sizeof line);
    EXPECT_EQ(FormatNumber(line, c.p, static_cast<std::int16_t>(c.v), c.w, c.radix), c.status);
    std::string expected(117, '.');
    expected.replace(static_cast<std::size_t>(c.p), c.written.size(), c.written);
    // Comparing the whole buffer also proves that a refused call wrote nothing.
    EXPECT_EQ(std::string(line, sizeof line), expected);
  }
}

BodyRecord Filled(char c) {
  BodyRecord r;
  r.fill(c);
  return r;
}

TEST(Records, WriteExtendsWithBlanksAndReadMissingGivesBlanks) {
  std::vector<BodyRecord> file;
  BodyRecord area = Filled('x');
  area[0] = '1';
  area[115] = '!';
  // Record numbers start at 1, so writing record 3 to an empty file must create records 1 and 2 as
  // blanks.
  WriteRecord(file, 3, area.data());
  ASSERT_EQ(file.size(), 3u);
  EXPECT_EQ(file[0], Filled(' '));
  EXPECT_EQ(file[1], Filled(' '));
  EXPECT_EQ(file[2], area);

  BodyRecord back = Filled('?');
  ReadRecord(file, 3, back.data());
  EXPECT_EQ(back, area);
  // Reading past the end overwrites the whole area, leaving nothing of the previous record in it.
  ReadRecord(file, 4, back.data());
  EXPECT_EQ(back, Filled(' '));

  // Rewriting an earlier record changes it alone.
  BodyRecord second = Filled('2');
  WriteRecord(file, 1, second.data());
  // Still three: neither the read of record 4 nor the rewrite added a record.
  ASSERT_EQ(file.size(), 3u);
  ReadRecord(file, 1, back.data());
  EXPECT_EQ(back, second);
  ReadRecord(file, 3, back.data());
  EXPECT_EQ(back, area);
}

TEST(BindLongName, TrailingBlanksAreNotPartOfTheName) {
  struct Case {
    std::string field;
    std::string name;
  };
  // Only blanks at the end are dropped, so the one inside MY LIB/ stays and an all-blank field
  // gives an empty name. The 60-character names leave no blank to stop at, so the length limit
  // alone must end them.
  const Case cases[] = {
      {"LIB/", "LIB/"},
      {"MY LIB/", "MY LIB/"},
      {"", ""},
      {std::string(60, 'P'), std::string(60, 'P')},
      {std::string(59, 'P') + "Q", std::string(59, 'P') + "Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    char field[61];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, c.field.data(), c.field.size());
    field[60] = 'Z';  // beyond the field: never part of the name
    EXPECT_EQ(BindLongName(field), c.name);
  }
}

TEST(NextOutputColumn, CountsCharactersOfTheCurrentLine) {
  MemoryHost host;
  auto file = host.Create("OUT.MPO", NulName::kNullDevice);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->NextOutputColumn(), 1);
  file->Write("ABC");
  EXPECT_EQ(file->NextOutputColumn(), 4);
  file->Write('D');
  EXPECT_EQ(file->NextOutputColumn(), 5);
  file->EndLine();
  EXPECT_EQ(file->NextOutputColumn(), 1);
  // Only the text after the last newline counts: 67 fills columns 1 and 2, so the next is 3.
  file->Write("12\n345\n67");
  EXPECT_EQ(file->NextOutputColumn(), 3);
  // A form feed counts as one character and does not start a new line.
  file->Write("\f");
  EXPECT_EQ(file->NextOutputColumn(), 4);
  file->Write("");
  EXPECT_EQ(file->NextOutputColumn(), 4);
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(host.files["OUT.MPO"], "ABCD\n12\n345\n67\f");
}

TEST(NextOutputColumn, TrackedOnTheNullDeviceToo) {
  MemoryHost host;
  auto file = host.Create("NUL.MPO", NulName::kNullDevice);
  ASSERT_TRUE(file);
  // The column follows from what is written, not from what is stored: six characters give 7
  // although no file appears on the host.
  file->Write("ABCDEF");
  EXPECT_EQ(file->NextOutputColumn(), 7);
  EXPECT_TRUE(file->Close());
  EXPECT_TRUE(host.files.empty());
}

}  // namespace
}  // namespace zarn
