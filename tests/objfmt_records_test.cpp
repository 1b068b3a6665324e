// The object-format library: the record writer's packing and the line reader's checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objfmt/object_format.h"
#include "objfmt/record_reader.h"

namespace zarn::objfmt {
namespace {

// Builds a line without its newline, which is how the reader takes it. An ident of eight
// characters makes it 80 long.
std::string Line(const std::string& fields, const std::string& ident) {
  std::string line = fields;
  line.resize(kRecordWidth, ' ');
  return line + ident;
}

// The fields, checksum and end mark of a whole record, 71 characters long, so column 72 stays
// blank after padding.
constexpr const char* kDemo =
    "K0006DEMO    40000EXT   50000START A0000*8AE00000000*8CC0000200007F228F";

TEST(ObjfmtWriter, PacksTheFourByteModuleAndItsTrailer) {
  StringSink sink;
  RecordWriter records;
  records.SetModuleName("PROG    ");
  records.StartModule();
  records.ModuleHeader(sink, 4);
  records.NumberField(sink, Tag::kLoadProgram, 0);
  records.NumberField(sink, Tag::kWordAbsolute, 0x2205);
  records.NumberField(sink, Tag::kWordAbsolute, 0xB30A);
  // The trailer also closes the open record with its checksum, so no CloseRecord is called before
  // it.
  records.WriteTrailer(sink, "01-01-70", "00:00:00");
  EXPECT_EQ(sink.Text(),
            Line("K0004PROG    A0000B2205BB30A7F9CEF", "PROG   1") + "\n" +
                Line(":      PROG      01-01-70  00:00:00    XOLVEN  PC3.1 88.005", "PROG   2") +
                "\n");
}

TEST(ObjfmtWriter, AFieldEndingInColumn67StartsTheNextRecord) {
  StringSink sink;
  RecordWriter records;
  records.SetModuleName("M       ");
  records.StartModule();
  records.ModuleHeader(sink, 0);  // 13 characters
  for (int i = 0; i < 10; ++i) records.NumberField(sink, Tag::kWordAbsolute, 0x1111);  // to 63
  records.ByteField(sink, 0xAB);                     // ends in column 66: stays
  records.NumberField(sink, Tag::kWordAbsolute, 2);  // would end in 71
  // Without a trailer the second record has to be closed explicitly, or its text would not reach
  // the sink.
  records.CloseRecord(sink);
  std::string first = "K0000M       ";
  for (int i = 0; i < 10; ++i) first += "B1111";
  // Thirteen characters, ten words of 5 and the odd byte make 66, and the "7" stands in column 67.
  first += "*AB7";
  // Checksum of the first record: 0 minus the sum of its codes through "7".
  unsigned sum = 0;
  for (char c : first) sum += static_cast<unsigned char>(c);
  first += Hex4Text(static_cast<std::uint16_t>(0x10000 - (sum & 0xFFFF))) + "F";
  // Its codes add up to 315, which is 013B in hexadecimal, so the checksum comes out as FEC5.
  std::string second = "B00027";
  sum = 0;
  for (char c : second) sum += static_cast<unsigned char>(c);
  second += Hex4Text(static_cast<std::uint16_t>(0x10000 - sum)) + "F";
  EXPECT_EQ(sink.Text(), Line(first, "M      1") + "\n" + Line(second, "M      2") + "\n");
}

TEST(ObjfmtReader, SplitsTheRelocationExample) {
  std::vector<Field> fields;
  const LineResult r = ReadLine(Line(kDemo, "DEMO   1"), 1, "", fields);
  // Stops here on a failure, because the field checks below index into the list.
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(r.trailer);
  const std::string tags = [&] {
    std::string t;
    for (const Field& f : fields) t += static_cast<char>(f.tag);
    return t;
  }();
  // The checksum and the end mark are not returned as fields; nine remain.
  EXPECT_EQ(tags, "K45A*E*C2");
  EXPECT_EQ(std::string(fields[0].name.data(), 8), "DEMO    ");
  EXPECT_EQ(fields[0].first, 6);
  EXPECT_EQ(std::string(fields[1].name.data(), 6), "EXT   ");
  EXPECT_EQ(fields[4].first, 0x8A);
  // Columns count from 1. The fields before this one take 13, 11, 11, 5 and 3 characters, 43 in
  // all.
  EXPECT_EQ(fields[5].column, 44);
  EXPECT_EQ(fields[7].first, 0);

  // The second line needs the module name from the K record, in eight characters, because the ":"
  // line must repeat it.
  const LineResult t =
      ReadLine(Line(":      DEMO      01-01-70  00:00:00    XOLVEN  PC3.1 88.005", "DEMO   2"), 2,
               "DEMO    ", fields);
  EXPECT_TRUE(t.ok && t.trailer) << t.message;
  // Date, time and identification are not checked.
  const LineResult u = ReadLine(Line(":      DEMO      xx", "DEMO   2"), 2, "DEMO    ", fields);
  EXPECT_TRUE(u.ok && u.trailer) << u.message;
}

TEST(ObjfmtReader, ReportsTheFirstFaultOfABadLine) {
  const std::string good = Line(kDemo, "DEMO   1");
  // Overwrites as many characters as it inserts, counting columns from 1. The line keeps its 80
  // characters and gets past the length check.
  auto with = [&](size_t column, const std::string& text) {
    std::string s = good;
    s.replace(column - 1, text.size(), text);
    return s;
  };
  struct Case {
    std::string line;
    int sequence;
    std::string message;
  };
  // Several of these lines have more than one fault, and the message shows which check comes
  // first. A changed tag or digit also upsets the checksum, yet the tag or digit is reported. In
  // the demo record the checksum digits stand in columns 67 to 70, so F227 written there changes
  // just the checksum. The identification columns are not part of the sum.
  const std::vector<Case> cases = {
      {good.substr(0, 79), 1, "line is 79 characters long, expected 80"},
      {good + " ", 1, "line is 81 characters long, expected 80"},
      {with(20, std::string(1, '\0')), 1, "character code 0x00 in column 20 is not printable text"},
      {with(20, "\t"), 1, "character code 0x09 in column 20 is not printable text"},
      {with(1, "B"), 1, "a module must begin with its K record, found 'B'"},
      {with(72, "X"), 1, "column 72 must be blank after the end of record"},
      {with(67, "F227F"), 1, "checksum F227, expected F228"},
      {with(71, "X"), 1, "end of record 'F' missing in column 71"},
      {with(46, "000a"), 1, "'a' in column 49 is not an upper-case hexadecimal digit"},
      {with(44, "Q"), 1, "unknown tag 'Q' in column 44"},
      {with(73, "DEMO   2"), 1, "sequence columns 'DEMO   2', expected 'DEMO   1'"},
      {Line("B1234K0000X       7", "X      2"), 2, "K record in column 6 inside a module"},
      {Line(":      DEMO", "DEMO   1"), 1, "module end line without a K record before it"},
      {Line(":      DEMX", "DEMO   3"), 3,
       "module end line names '      DEMX    ', expected '      DEMO    '"},
  };
  std::vector<Field> fields;
  for (const Case& c : cases) {
    // The name DEMO is passed even with sequence 1, where the line is still required to begin a
    // module.
    const LineResult r = ReadLine(c.line, c.sequence, "DEMO    ", fields);
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_EQ(r.message, c.message) << c.line;
  }
}

TEST(ObjfmtReader, FieldsMustEndByColumn66AndTheChecksumFollowsThem) {
  std::vector<Field> fields;
  // 13 + 10 fields of 5 = 63 characters; a 5-character field at column 64 ends in 68.
  std::string fields66 = "K0000M       ";
  for (int i = 0; i < 10; ++i) fields66 += "B0000";
  // This line has no checksum either, but the field that runs too far is reported first.
  const LineResult r = ReadLine(Line(fields66 + "B0000", "M      1"), 1, "", fields);
  EXPECT_EQ(r.message, "field 'B' in column 64 runs past column 66");
  // Without a "7" after the last field, the blank where it belongs is no tag.
  std::string noSum = "K0000M       ";
  for (int i = 0; i < 10; ++i) noSum += "B0000";
  // The odd byte fills the fields up to column 66 exactly, so the reader accepts it and looks for
  // the next tag in column 67.
  noSum += "*00";
  const LineResult s = ReadLine(Line(noSum + "   ", "M      1"), 1, "", fields);
  EXPECT_EQ(s.message, "unknown tag ' ' in column 67");
}

}  // namespace
}  // namespace zarn::objfmt
