// The host seam: name rules (the null device, '\', case-insensitive fallback), text
// lines, output files and scratch-file replacement, on the memory host and on the
// real host in a temporary directory; the real host's scratch directory and its
// test for a terminal on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/memory_host.h"
#include "host/posix_host.h"
#include "source/source_stack.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

/// One host and the place its files live.
class World {
 public:
  virtual ~World() = default;
  virtual Host& host() = 0;
  /// The name under which the host reaches `relative`.
  virtual std::string name(const std::string& relative) = 0;
  virtual void put(const std::string& relative, const std::string& content) = 0;
  /// Every file there, by relative name.
  virtual std::map<std::string, std::string> files() = 0;
  /// Makes the output of `relative` fail where it is put under its name: called
  /// before the output is created, and again (`created`) before its close.
  virtual void failRename(const std::string& relative, bool created) = 0;
};

class MemoryWorld : public World {
 public:
  Host& host() override { return host_; }
  std::string name(const std::string& relative) override { return relative; }
  void put(const std::string& relative, const std::string& content) override {
    host_.files[relative] = content;
  }
  std::map<std::string, std::string> files() override { return host_.files; }
  void failRename(const std::string& relative, bool created) override {
    if (!created) host_.unrenamable[relative] = true;
  }

 private:
  MemoryHost host_;
};

class PosixWorld : public World {
 public:
  PosixWorld() {
    std::string pattern = (fs::temp_directory_path() / "zarnhost.XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = buf.data();
  }
  ~PosixWorld() override { fs::remove_all(root_); }
  Host& host() override { return host_; }
  std::string name(const std::string& relative) override { return root_ + "/" + relative; }
  void put(const std::string& relative, const std::string& content) override {
    fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  std::map<std::string, std::string> files() override {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      all[fs::relative(e.path(), root_).string()] = s.str();
    }
    return all;
  }
  void failRename(const std::string& relative, bool created) override {
    // The temporary the output is written to goes, so the rename has nothing to move.
    if (!created) return;
    const std::string prefix = relative + ".tmp";
    for (const auto& e : fs::directory_iterator(root_)) {
      if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove(e.path());
    }
  }

 private:
  std::string root_;
  PosixHost host_;
};

std::vector<std::string> ReadAll(InputFile& in) {
  std::vector<std::string> lines;
  std::string line;
  while (!in.AtEnd()) {
    EXPECT_TRUE(in.ReadLine(line));
    lines.push_back(line);
  }
  line = "untouched";
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(line, "untouched");
  return lines;
}

/// Every line of `in` read as fields of `width` characters in `room`, each checked
/// against the line's text (blank-padded) and for writing nothing past the room.
std::vector<std::string> ReadAllFields(InputFile& in, std::size_t width, std::size_t room) {
  std::vector<std::string> lines;
  std::string field(room + 8, '#');
  for (;;) {
    // Text of the line before, left to be covered.
    std::fill(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(room), 'o');
    const std::size_t n = ReadLineField(in, field.data(), width, room);
    if (n == kNoLine) {
      EXPECT_EQ(field.substr(0, room), std::string(room, 'o')) << "touched at the end";
      break;
    }
    EXPECT_LE(n, width);
    EXPECT_EQ(field.substr(n, room - n), std::string(room - n, ' ')) << "not blank after the text";
    EXPECT_EQ(field.substr(room), std::string(8, '#')) << "written past the room";
    lines.push_back(field.substr(0, n));
  }
  return lines;
}

class HostTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "memory") {
      world_ = std::make_unique<MemoryWorld>();
    } else {
      world_ = std::make_unique<PosixWorld>();
    }
  }
  World& world() { return *world_; }
  Host& host() { return world_->host(); }

 private:
  std::unique_ptr<World> world_;
};

TEST(IsNullDeviceName, BaseNameNulWithAnyExtension) {
  struct Case {
    const char* name;
    bool null;
  };
  const Case cases[] = {
      {"NUL", true},       {"NUL.LST", true},       {"nul.mpo", true},        {"Nul.A.B", true},
      {"NUL.", true},      {"DIR/NUL.LST", true},   {"DIR\\nul.asm", true},   {"/a/b/NUL", true},
      {"NULL.ASM", false}, {"XNUL.ASM", false},     {"NU.L", false},          {"", false},
      {".NUL", false},     {"NUL/PROG.ASM", false}, {"NUL\\PROG.ASM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsNullDeviceName(c.name), c.null);
  }
}

TEST_P(HostTest, NullDeviceReadsEmptyAndSwallowsWrites) {
  for (const char* name : {"NUL.ASM", "nul", "NUL.X.Y"}) {
    SCOPED_TRACE(name);
    auto in = host().OpenRead(world().name(name), NulName::kNullDevice);
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->AtEnd());
  }
  auto out = host().Create(world().name("NUL.LST"), NulName::kNullDevice);
  ASSERT_TRUE(out);
  out->Write("swallowed\n");
  EXPECT_TRUE(out->Close());
  EXPECT_TRUE(host().ReplaceFile(world().name("nul.dat"), NulName::kNullDevice, "gone"));
  EXPECT_TRUE(world().files().empty());
}

TEST_P(HostTest, NulNamesAreOrdinaryFilesWhenTakenAsTyped) {
  constexpr NulName kTyped = NulName::kOrdinary;
  EXPECT_FALSE(host().OpenRead(world().name("nul.asm"), kTyped));  // missing, not empty
  auto out = host().Create(world().name("NUL.LST"), kTyped);
  ASSERT_TRUE(out);
  out->Write("kept\n");
  EXPECT_TRUE(out->Close());
  EXPECT_TRUE(host().ReplaceFile(world().name("nul.dat"), kTyped, "data"));
  EXPECT_EQ(world().files(),
            (std::map<std::string, std::string>{{"NUL.LST", "kept\n"}, {"nul.dat", "data"}}));
  auto in = host().OpenRead(world().name("nul.lst"), kTyped);  // found ignoring case
  ASSERT_TRUE(in);
  std::string line;
  ASSERT_TRUE(in->ReadLine(line));
  EXPECT_EQ(line, "kept");
  EXPECT_EQ(host().ExistingName(world().name("nul.lst"), kTyped), world().name("NUL.LST"));
  EXPECT_TRUE(host().SameFile(world().name("NUL.LST"), world().name("nul.lst"), kTyped));
  EXPECT_FALSE(
      host().SameFile(world().name("NUL.LST"), world().name("nul.lst"), NulName::kNullDevice));
}

TEST_P(HostTest, TextLines) {
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::string longLine(300, 'L');
  const std::string atLimit(kLineLimit, 'y');
  const std::string over = atLimit + "zzz\r";
  // 65 lines of 1000 characters: the next line starts at 65,065, so its 470th
  // character ends at 65,534 and its CR is the last byte of the first 64 KiB.
  std::string blockFill;
  std::vector<std::string> blockFillLines;
  for (int k = 0; k < 65; ++k) {
    blockFillLines.push_back(std::string(1000, static_cast<char>('a' + k % 26)));
    blockFill += blockFillLines.back() + "\n";
  }
  blockFillLines.push_back(std::string(470, 'S'));
  blockFillLines.push_back("tail");
  const Case cases[] = {
      {"lf", "A\nB\n", {"A", "B"}},
      {"crlf", "A\r\nB\r\n", {"A", "B"}},
      {"mixed, last line without end", "A\r\nB\nC", {"A", "B", "C"}},
      {"empty file", "", {}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"lone CR is a character", "A\rB\n", {"A\rB"}},
      {"NUL and high bytes are characters",
       std::string("x\0y\xff\n", 5),
       {std::string("x\0y\xff", 4)}},
      {"long line read whole", longLine + "\r\nnext\n", {longLine, "next"}},
      {"form feed", "\fPAGE\n", {"\fPAGE"}},
      // Past the limit a line is read over and dropped; a CR there is a dropped
      // character like any other.
      {"line over the limit", over + "\nnext\n", {atLimit, "next"}},
      {"CRLF right after the limit", atLimit + "\r\n", {atLimit}},
      {"CRLF right before the limit", atLimit.substr(1) + "\r\n", {atLimit.substr(1)}},
      // The real host reads 64 KiB at a time: lines that run from one block into the
      // next, a CR ending one block and its LF starting the next, a long line across.
      {"CR and LF in different blocks", blockFill + std::string(470, 'S') + "\r\ntail\n",
       blockFillLines},
      {"long line across a block end",
       std::string(60000, 'p') + "\n" + std::string(10000, 'q') + "\r\nend",
       {std::string(kLineLimit, 'p'), std::string(kLineLimit, 'q'), "end"}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "lines" + std::to_string(i++) + ".asm";
    world().put(file, c.content);
    auto in = host().OpenRead(world().name(file), NulName::kNullDevice);
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadAll(*in), c.lines);
    // The same lines as fields: the assembler's width, and a narrow one that most
    // of these lines overrun.
    for (const auto& [width, room] : {std::pair<std::size_t, std::size_t>{115, 116}, {20, 24}}) {
      SCOPED_TRACE("field width " + std::to_string(width));
      std::vector<std::string> cut;
      for (const std::string& line : c.lines) cut.push_back(line.substr(0, width));
      in = host().OpenRead(world().name(file), NulName::kNullDevice);
      ASSERT_TRUE(in);
      EXPECT_EQ(ReadAllFields(*in, width, room), cut);
    }
  }
}

TEST_P(HostTest, LineFieldsAroundTheChunksOfTheCopy) {
  // The line is copied in chunks of 16 while its LF is looked for: lines ending on
  // either side of a chunk's end, a CR ending one chunk and its LF starting the next,
  // lines at the field width, text of the next line in the chunk of a LF.
  const std::size_t width = 115;
  std::vector<std::string> lines;
  std::string content;
  for (std::size_t length :
       {0, 1, 14, 15, 16, 17, 31, 32, 33, 95, 96, 97, 111, 112, 113, 114, 115, 116, 117, 130}) {
    for (const char* end : {"\n", "\r\n"}) {
      std::string line(length, static_cast<char>('A' + length % 26));
      if (length > 2) line[length - 1] = '\t';
      lines.push_back(line.substr(0, width));
      content += line + end;
    }
  }
  // Short lines after long ones, and a last line without a line end.
  for (const char* line : {"X", "YY", "LAST  "}) {
    lines.push_back(line);
    content += line + std::string(line[0] == 'L' ? "" : "\n");
  }
  world().put("chunks.asm", content);
  auto in = host().OpenRead(world().name("chunks.asm"), NulName::kNullDevice);
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadAllFields(*in, width, width + 1), lines);
}

TEST_P(HostTest, NameMatchingIgnoresCaseComponentByComponent) {
  world().put("prog.asm", "lower\n");
  world().put("Sub/Inner/lib.mac", "nested\n");
  world().put("EXACT.asm", "exact upper\n");
  world().put("exact.asm", "exact lower\n");
  struct Case {
    std::string name;
    std::vector<std::string> lines;  // empty: cannot be opened
  };
  const Case cases[] = {
      {"PROG.ASM", {"lower"}},
      {"prog.asm", {"lower"}},
      {"Prog.Asm", {"lower"}},
      {"SUB/INNER/LIB.MAC", {"nested"}},
      {"sub\\inner\\LIB.MAC", {"nested"}},
      {"Sub/Inner/lib.mac", {"nested"}},
      {"exact.asm", {"exact lower"}},  // an exact name wins over a case-insensitive one
      {"EXACT.asm", {"exact upper"}},
      {"MISSING.ASM", {}},
      {"SUB/MISSING/LIB.MAC", {}},
      {"PROG.AS", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = host().OpenRead(world().name(c.name), NulName::kNullDevice);
    if (c.lines.empty()) {
      EXPECT_FALSE(in);
    } else {
      ASSERT_TRUE(in);
      EXPECT_EQ(ReadAll(*in), c.lines);
    }
  }
}

TEST_P(HostTest, ExistingNameIsTheFileThatOpenReadFinds) {
  world().put("prog.asm", "");
  world().put("Sub/Inner/lib.mac", "");
  world().put("EXACT.asm", "");
  world().put("exact.asm", "");
  struct Case {
    std::string name;
    std::string found;  // relative; empty: no such file
  };
  const Case cases[] = {
      {"prog.asm", "prog.asm"},
      {"PROG.ASM", "prog.asm"},
      {"SUB/INNER/LIB.MAC", "Sub/Inner/lib.mac"},
      {"sub\\inner\\lib.mac", "Sub/Inner/lib.mac"},
      {"EXACT.asm", "EXACT.asm"},
      {"exact.asm", "exact.asm"},
      {"MISSING.ASM", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host().ExistingName(world().name(c.name), NulName::kNullDevice),
              c.found.empty() ? "" : world().name(c.found));
  }
  EXPECT_EQ(host().ExistingName("sub/NUL.LST", NulName::kNullDevice), "sub/NUL.LST");
}

TEST_P(HostTest, CreateWritesExactBytesUnderTheGivenName) {
  auto out = host().Create(world().name("PROG.LST"), NulName::kNullDevice);
  ASSERT_TRUE(out);
  out->Write("\fHEADER\n");
  out->Write('x');
  out->EndLine();
  std::string big(200000, 'b');  // more than one buffer
  out->Write(big);
  EXPECT_TRUE(out->Close());
  EXPECT_TRUE(out->Close());  // a second close gives the first answer
  auto files = world().files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "PROG.LST");
  EXPECT_EQ(files.begin()->second, "\fHEADER\nx\n" + big);
}

TEST_P(HostTest, CreateTruncatesAndReplaceFileReplaces) {
  world().put("OLD.MPO", "old contents that are longer\n");
  auto out = host().Create(world().name("OLD.MPO"), NulName::kNullDevice);
  ASSERT_TRUE(out);
  out->Write("new\n");
  EXPECT_TRUE(out->Close());

  world().put("$TEMP.DAT", "previous run\n");
  EXPECT_TRUE(host().ReplaceFile(world().name("$TEMP.DAT"), NulName::kNullDevice, "kept\n"));
  EXPECT_TRUE(
      host().ReplaceFile(world().name("$NLIB.DAT"), NulName::kNullDevice, std::string(232, 'r')));
  EXPECT_TRUE(host().ReplaceFile(world().name("EMPTY.DAT"), NulName::kNullDevice, ""));
  // No temporary file is left beside them.
  std::map<std::string, std::string> expected = {{"OLD.MPO", "new\n"},
                                                 {"$TEMP.DAT", "kept\n"},
                                                 {"$NLIB.DAT", std::string(232, 'r')},
                                                 {"EMPTY.DAT", ""}};
  EXPECT_EQ(world().files(), expected);
}

TEST_P(HostTest, BackslashInOutputNames) {
  world().put("out/keep", "");
  auto out = host().Create(world().name("out\\PROG.MPO"), NulName::kNullDevice);
  ASSERT_TRUE(out);
  out->Write("obj\n");
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(world().files()["out/PROG.MPO"], "obj\n");
}

TEST_P(HostTest, AnOutputThatCannotBePutUnderItsNameFailsAtItsClose) {
  world().put("out.txt", "old\n");
  world().failRename("out.txt", false);
  std::unique_ptr<OutputFile> out = host().Create(world().name("out.txt"), NulName::kOrdinary);
  ASSERT_TRUE(out);
  out->Write("new\n");
  world().failRename("out.txt", true);
  EXPECT_FALSE(out->Close());
  EXPECT_NE(out->WhyFailed(), "");
  // The name keeps what it had, and no temporary is left.
  EXPECT_EQ(world().files(), (std::map<std::string, std::string>{{"out.txt", "old\n"}}));
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostTest, ::testing::Values("memory", "posix"),
                         [](const auto& test) { return std::string(test.param); });

TEST(MemoryHost, UnwritableAndUnclosableNames) {
  MemoryHost host;
  host.unwritable["BAD.LST"] = true;
  host.unclosable["LATE.MPO"] = true;
  std::string reason;
  EXPECT_FALSE(host.Create("BAD.LST", NulName::kNullDevice, &reason));
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_FALSE(host.ReplaceFile("BAD.LST", NulName::kNullDevice, "x", &reason));
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_FALSE(host.ReplaceFile("LATE.MPO", NulName::kNullDevice, "x", &reason));
  EXPECT_EQ(reason, "No space left on device");
  auto late = host.Create("LATE.MPO", NulName::kNullDevice, &reason);
  ASSERT_TRUE(late);
  EXPECT_EQ(reason, "");
  late->Write("written\n");
  EXPECT_EQ(late->WhyFailed(), "");
  EXPECT_FALSE(late->Close());
  EXPECT_FALSE(late->Close());
  EXPECT_EQ(late->WhyFailed(), "No space left on device");
  EXPECT_EQ(host.files.count("BAD.LST"), 0u);
  // A file that could not be written completely is not left under its name.
  EXPECT_EQ(host.files.count("LATE.MPO"), 0u);
}

TEST(MemoryHost, OutputVisibleAsWritten) {
  MemoryHost host;
  auto out = host.Create("A.MPO", NulName::kNullDevice);
  out->Write("part");
  EXPECT_EQ(host.files["A.MPO"], "part");
  out->Write("ial\n");
  EXPECT_EQ(host.files["A.MPO"], "partial\n");
}

TEST(MemoryHost, ConsoleAndClock) {
  MemoryHost host;
  host.ConsoleWrite("A ");
  host.ConsoleWrite("prompt: ");
  EXPECT_EQ(host.console, "A prompt: ");
  host.consoleInput = {"first", ""};
  std::string line;
  ASSERT_TRUE(host.ConsoleReadLine(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(host.ConsoleReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(host.ConsoleReadLine(line));
  std::tm t = host.Now();
  EXPECT_EQ(t.tm_year, 2026 - 1900);
  EXPECT_EQ(t.tm_mon, 11);
  EXPECT_EQ(t.tm_mday, 21);
  EXPECT_EQ(t.tm_hour, 10);
  EXPECT_EQ(t.tm_min, 52);
  EXPECT_EQ(t.tm_sec, 0);
}

TEST(PosixHost, CannotCreateInAMissingDirectoryOrReadADirectory) {
  PosixWorld world;
  std::string reason;
  EXPECT_FALSE(
      world.host().Create(world.name("no/such/dir/PROG.LST"), NulName::kNullDevice, &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(world.host().ReplaceFile(world.name("no/such/dir/$TEMP.DAT"), NulName::kNullDevice,
                                        "x", &reason));
  EXPECT_EQ(reason, "No such file or directory");
  world.put("dir/file", "");
  OpenError why = OpenError::kNone;
  EXPECT_FALSE(world.host().OpenRead(world.name("dir"), NulName::kNullDevice, &why, &reason));
  EXPECT_EQ(why, OpenError::kNotRegular);
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_FALSE(world.host().OpenRead(world.name("DIR"), NulName::kNullDevice));
  // The reason the system gives for the name as written: here a file used as a folder.
  EXPECT_FALSE(
      world.host().OpenRead(world.name("dir/file/x"), NulName::kNullDevice, &why, &reason));
  EXPECT_EQ(why, OpenError::kMissing);
  EXPECT_EQ(reason, "Not a directory");
}

TEST_P(HostTest, FailuresToOpenGiveTheSystemsReason) {
  std::string reason = "stale";
  OpenError why = OpenError::kNone;
  EXPECT_FALSE(host().OpenRead(world().name("absent.asm"), NulName::kOrdinary, &why, &reason));
  EXPECT_EQ(why, OpenError::kMissing);
  EXPECT_EQ(reason, "No such file or directory");
  world().put("there.asm", "x\n");
  EXPECT_TRUE(host().OpenRead(world().name("there.asm"), NulName::kOrdinary, &why, &reason));
  EXPECT_EQ(reason, "");
  EXPECT_EQ(WithReason("cannot open a", "Permission denied"), "cannot open a: Permission denied");
  EXPECT_EQ(WithReason("cannot open a", ""), "cannot open a");
}

TEST(PosixHost, OutputDirectoryMatchedIgnoringCase) {
  PosixWorld world;
  world.put("out/keep", "");
  auto file = world.host().Create(world.name("OUT/PROG.LST"), NulName::kNullDevice);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(world.files().count("out/PROG.LST"), 1u);
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
    tzset();
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
    tzset();
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(PosixHost, MalformedSourceDateEpochIsAClockFault) {
  PosixHost host;
  struct Case {
    const char* value;  // nullptr: unset
    bool fault;
  };
  const Case cases[] = {
      {nullptr, false}, {"", false},    {"0", false},  {"1797850320", false},
      {"-1", true},     {"+5", true},   {" 5", true},  {"5 ", true},
      {"12abc", true},  {"0x10", true}, {"1.5", true}, {"99999999999999999999", true},
      {"now", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? std::string("'") + c.value + "'" : "unset");
    ScopedEnv epoch("SOURCE_DATE_EPOCH", c.value);
    std::string fault = host.ClockFault();
    if (c.fault) {
      EXPECT_EQ(fault, std::string(
                           "SOURCE_DATE_EPOCH is not a non-negative decimal number of seconds: '") +
                           c.value + "'");
    } else {
      EXPECT_EQ(fault, "");
    }
  }
}

TEST(PosixHost, SourceDateEpochGivesThatInstantInUtc) {
  ScopedEnv tz("TZ", "XYZ-5");  // a local time that differs from UTC
  PosixHost host;
  {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", "1797850320");
    std::tm t = host.Now();
    EXPECT_EQ(t.tm_year, 2026 - 1900);
    EXPECT_EQ(t.tm_mon, 11);
    EXPECT_EQ(t.tm_mday, 21);
    EXPECT_EQ(t.tm_hour, 10);
    EXPECT_EQ(t.tm_min, 52);
    EXPECT_EQ(t.tm_sec, 0);
  }
  {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", nullptr);
    std::time_t before = std::time(nullptr);
    std::tm t = host.Now();
    std::tm local{};
    localtime_r(&before, &local);
    // Local time of now: the same day and hour as a moment ago, barring a rollover.
    EXPECT_EQ(t.tm_year, local.tm_year);
    EXPECT_NEAR(t.tm_hour * 60 + t.tm_min, local.tm_hour * 60 + local.tm_min, 1);
  }
}

TEST(PosixHost, ScratchDirectoryIsPrivateInTmpdirAndRemovedWithItsFiles) {
  PosixWorld world;
  fs::create_directories(world.name("tmp"));
  PosixHost& host = static_cast<PosixHost&>(world.host());
  {
    ScopedEnv tmpdir("TMPDIR", world.name("tmp").c_str());
    const std::string dir = host.MakeScratchDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(fs::path(dir).parent_path(), fs::path(world.name("tmp")));
    EXPECT_EQ(fs::path(dir).filename().string().rfind("zarnasm-", 0), 0u) << dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // A second run's directory is another one.
    const std::string other = host.MakeScratchDirectory();
    EXPECT_NE(other, dir);
    host.RemoveScratchDirectory(other);
    ASSERT_TRUE(host.ReplaceFile(dir + "/$TEMP.DAT", NulName::kOrdinary, "T"));
    ASSERT_TRUE(host.ReplaceFile(dir + "/$NLIB.DAT", NulName::kOrdinary, "N"));
    host.RemoveScratchDirectory(dir);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::is_empty(world.name("tmp")));
  }
  {
    // A TMPDIR that is no directory gives the name tried and the system's reason.
    ScopedEnv tmpdir("TMPDIR", world.name("missing").c_str());
    std::string reason;
    EXPECT_EQ(host.MakeScratchDirectory(&reason), "");
    EXPECT_EQ(reason, world.name("missing") + "/zarnasm-XXXXXX: No such file or directory");
  }
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    // Unset or empty: /tmp.
    ScopedEnv tmpdir("TMPDIR", unset);
    const std::string dir = host.MakeScratchDirectory();
    EXPECT_EQ(dir.rfind("/tmp/zarnasm-", 0), 0u) << dir;
    host.RemoveScratchDirectory(dir);
    EXPECT_FALSE(fs::exists(dir));
  }
}

TEST(PosixHost, ConsoleInputIsATerminalOnlyOnATerminal) {
  PosixHost host;
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  auto standardInput = [&](int fd) {
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
    ::close(fd);
  };
  standardInput(::open("/dev/null", O_RDONLY));
  EXPECT_FALSE(host.ConsoleInputIsTerminal());
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
    standardInput(::open(::ptsname(master), O_RDWR | O_NOCTTY));
    EXPECT_TRUE(host.ConsoleInputIsTerminal());
  } else {
    std::cout << "no pseudo-terminal here: the terminal case is not checked\n";
  }
  if (master >= 0) ::close(master);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
}

}  // namespace
}  // namespace zarn
