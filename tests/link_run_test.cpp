// zarnlink on the memory host: modules assembled by the real assembler, the image of
// an absolute program against its listing, relinking an absolute module, outputs
// that are never half written, the command line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "link/linker.h"
#include "link/options.h"
#include "support/harness.h"

namespace zarn {
namespace {

using test::MakeHost;
using test::ReadTestData;
using test::SameText;

/// The bytes of an Intel HEX text by address, checking every record's checksum.
std::map<unsigned, unsigned> HexBytes(const std::string& hex) {
  // Records are parsed in file order into one map, so a later byte for the same address replaces
  // an earlier one. A last line without a newline is not read.
  std::map<unsigned, unsigned> bytes;
  size_t start = 0;
  for (size_t end; (end = hex.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = hex.substr(start, end - start);
    EXPECT_EQ(line[0], ':');
    // Byte i is the pair of hex digits at 1 + 2 * i, past the colon. std::stoul throws on a pair
    // that does not start with a number, which fails the test.
    auto byteAt = [&](size_t i) { return std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16); };
    const unsigned count = byteAt(0);
    const unsigned address = byteAt(1) << 8 | byteAt(2);
    unsigned sum = 0;
    // A record has five bytes besides its data: count, two address bytes, type and checksum. The
    // whole must add up to a multiple of 256; the record 0A 8000 00 ... 13 expected further down
    // adds up to 0x400.
    for (size_t i = 0; i < count + 5; ++i) sum += byteAt(i);
    EXPECT_EQ(sum & 0xFF, 0u) << line;
    // The type is looked at after the sum, so the end record is verified as well (01 + FF =
    // 0x100). A record of another type than data ends the reading.
    if (byteAt(3) != 0) break;
    for (unsigned i = 0; i < count; ++i) bytes[address + i] = byteAt(4 + i);
  }
  return bytes;
}

/// The code bytes of a listing by address: "  XX" bytes and "XXXX" words in columns
/// 12 to 15 after a location in columns 7 to 10.
std::map<unsigned, unsigned> ListingBytes(const std::string& listing) {
  // Works on fixed columns, so it depends on the layout that the listing code gives to location,
  // bytes and words.
  std::map<unsigned, unsigned> bytes;
  size_t start = 0;
  // A blank is not a hex digit here, which is what makes empty columns fail the test. The check
  // for an empty string is needed because find_first_not_of finds nothing in one.
  auto isHex = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  };
  for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = listing.substr(start, end - start);
    // Drops page headers, comment lines and EQU lines: an EQU shows its value in the code columns
    // but leaves the location blank, so the value is not taken for code.
    if (line.size() < 15 || !isHex(line.substr(6, 4))) continue;
    const unsigned address = std::stoul(line.substr(6, 4), nullptr, 16);
    const std::string code = line.substr(11, 4);
    // Four digits are a word, stored high byte first: 1234 at F014 gives 12 at F014 and 34 at
    // F015. A line with a location but blank code columns, such as a BSS, matches neither branch
    // and adds nothing.
    if (isHex(code)) {
      bytes[address] = std::stoul(code.substr(0, 2), nullptr, 16);
      bytes[address + 1] = std::stoul(code.substr(2, 2), nullptr, 16);
    } else if (code.substr(0, 2) == "  " && isHex(code.substr(2))) {
      bytes[address] = std::stoul(code.substr(2), nullptr, 16);
    }
  }
  return bytes;
}

// Passes the whole command as one argument. The callers name just the source, as in "MAIN;", and
// then use the MAIN.MPO or ABS.LST that the run leaves on the host.
int Assemble(MemoryHost& host, const std::string& command) { return RunAssembler({command}, host); }

TEST(LinkRun, ModulesFromTheAssemblerAreRelocatedAndJoined) {
  MemoryHost host = MakeHost();
  // The two operands need different fixes: SUB is external and comes from the other module, while
  // START moves with MAIN's own program section.
  host.files["MAIN.ASM"] =
      "       IDT  'MAIN'\n"
      "       DEF  START\n"
      "       REF  SUB\n"
      "START  CALL @SUB\n"
      "       BR   @START\n"
      "       END  START\n";
  // VAL lies in the data section but points into the program section, so its word must move with
  // SUBM's program base, 8006, and not with the base of the section that holds it.
  host.files["SUBM.ASM"] =
      "       IDT  'SUBM'\n"
      "       DEF  SUB\n"
      "SUB    INC  A\n"
      "       RETS\n"
      "       DSEG\n"
      "VAL    DATA SUB\n"
      "       DEND\n"
      "       END\n";
  ASSERT_EQ(Assemble(host, "MAIN;"), 0);
  ASSERT_EQ(Assemble(host, "SUBM;"), 0);
  // Only the program base is given; the data section has to find its place from the sections
  // before it.
  ASSERT_EQ(RunLinker({"-T", "program=0x8000", "-o", "prog.hex", "MAIN.MPO", "SUBM.MPO"}, host),
            link::kLinked)
      << host.errors;
  // MAIN at 8000: CALL SUB (8E 8006), BR START (8C 8000); SUBM at 8006: INC A (B3),
  // RETS (0A); the data section after both program sections, at 8008: 8006.
  EXPECT_TRUE(SameText(":0A8000008E80068C8000B30A800613\n:00000001FF\n", host.files["prog.hex"]));
}

TEST(LinkRun, AnAbsoluteProgramGivesTheBytesOfItsListing) {
  MemoryHost host = MakeHost();
  // Three AORG blocks leave gaps between them. From F011 the data runs for nine bytes (three
  // bytes, two words, two characters), and the last word fills FFFE and FFFF, the top of the
  // address space.
  host.files["ABS.ASM"] =
      "       IDT  'ABS'\n"
      "       AORG >F000\n"
      "START  CLR  B\n"
      "       MOV  %5,A\n"
      "LOOP   INC  A\n"
      "       JNZ  LOOP\n"
      "       MOVD %TAB,R7\n"
      "       BR   @START\n"
      "       AORG >F011\n"
      "TAB    BYTE 1,2,3\n"
      "       DATA >1234,START\n"
      "       TEXT 'HI'\n"
      "       AORG >FFFE\n"
      "       DATA START\n"
      "       END  START\n";
  ASSERT_EQ(Assemble(host, "ABS;"), 0);
  ASSERT_EQ(RunLinker({"-o", "abs.hex", "ABS.MPO"}, host), link::kLinked) << host.errors;
  const std::map<unsigned, unsigned> listed = ListingBytes(host.files["ABS.LST"]);
  // Two empty maps would compare equal, so this floor keeps the comparison below from passing on a
  // listing that gave no bytes.
  ASSERT_GE(listed.size(), 20u);
  // Equality of the maps covers the gaps too: a filler byte in the image at an address the listing
  // does not show would fail here.
  EXPECT_EQ(HexBytes(host.files["abs.hex"]), listed);
}

TEST(LinkRun, CommonBaseMatchesTheNameInAnyCase) {
  MemoryHost host = MakeHost();
  // The quoted name keeps its lower case in the source, so the match with the option cannot rest
  // on both being upper case.
  host.files["LOW.ASM"] =
      "       IDT  'LOW'\n"
      "       CSEG 'low'\n"
      "       DATA >1234\n"
      "       CEND\n"
      "       END\n";
  ASSERT_EQ(Assemble(host, "LOW;"), 0);
  // The lower-case common takes the base given in either case, and no -T is unused.
  for (const char* given : {"COMMON:low=0x500", "common:LOW=0x500"}) {
    // The host is shared by both rounds, so messages are cleared to make the check below speak for
    // this run alone.
    host.errors.clear();
    ASSERT_EQ(RunLinker({"-T", given, "-o", "low.hex", "LOW.MPO"}, host), link::kLinked);
    EXPECT_EQ(host.errors, "") << given;
    // The record can be checked by hand: 02 + 05 + 00 + 00 + 12 + 34 is 4D, and B3 brings it to
    // 100.
    EXPECT_TRUE(SameText(":020500001234B3\n:00000001FF\n", host.files["low.hex"])) << given;
  }
}

TEST(LinkRun, AnAbsoluteModuleLinksAgainToTheSameImageAndFile) {
  MemoryHost host = MakeHost();
  for (const char* file : {"demo.mpo", "ext.mpo"}) {
    host.files[file] = ReadTestData(std::string("link/two_modules/") + file);
  }
  const std::vector<std::string> inputs = {"demo.mpo", "ext.mpo"};
  // Takes the options by value because it appends the input files to them. A failed run is
  // reported but does not stop the test, so later comparisons may fail as a consequence.
  auto link = [&](std::vector<std::string> args, const std::vector<std::string>& files) {
    args.insert(args.end(), files.begin(), files.end());
    EXPECT_EQ(RunLinker(args, host), link::kLinked) << host.errors;
  };
  // The first two links place the relocatable modules, once as an image and once as an absolute
  // module. They must come first, since the next two read one.mpo.
  link({"-T", "data=0x2000", "-T", "program=0x7FFB", "-o", "one.hex"}, inputs);
  link({"-T", "data=0x2000", "-T", "program=0x7FFB", "-o", "one.mpo"}, inputs);
  // No -T is given here: the addresses have to come from the absolute module itself.
  link({"-o", "two.hex"}, {"one.mpo"});
  link({"-o", "two.mpo"}, {"one.mpo"});
  EXPECT_TRUE(SameText(host.files["one.hex"], host.files["two.hex"]));
  // An absolute module carries the date and time of its run. The texts can be equal because both
  // runs take them from the same host.
  EXPECT_TRUE(SameText(host.files["one.mpo"], host.files["two.mpo"]));
  // The image straddles 8000 so that the records are cut at the run's start.
  EXPECT_EQ(HexBytes(host.files["one.hex"]).begin()->first, 0x7FFBu);
}

TEST(LinkRun, NothingIsCreatedOrChangedUnlessTheLinkSucceeds) {
  MemoryHost host = MakeHost();
  host.files["u1.mpo"] = ReadTestData("link/link_errors/u1.mpo");
  host.files["demo.mpo"] = ReadTestData("link/two_modules/demo.mpo");
  host.files["ext.mpo"] = ReadTestData("link/two_modules/ext.mpo");
  // An old file under the default output name: the failing runs without -o must not replace it.
  host.files["a.hex"] = "old image\n";
  // A copy of all files, names and contents, so that one comparison finds a new file, a changed
  // one and a removed one.
  const std::map<std::string, std::string> before = host.files;

  // The two runs fail at different points, with different statuses: link errors in modules that
  // were read, and an input that cannot be opened. Neither may leave a map, a symbol file or an
  // image.
  EXPECT_EQ(RunLinker({"-m", "a.map", "-s", "a.sym", "u1.mpo"}, host), link::kLinkErrors);
  EXPECT_EQ(RunLinker({"-m", "a.map", "demo.mpo", "ext.mpo", "missing.mpo"}, host),
            link::kLinkFailure);
  EXPECT_EQ(host.files, before);

  // An output that cannot be created or written fails the run with status 2, and
  // the outputs before it are left as they were.
  host.unwritable["out.sym"] = true;
  // This file can be created and fails when it is closed, as on a full disk, so success cannot be
  // judged by the writes alone.
  host.unclosable["out2.map"] = true;
  host.errors.clear();
  EXPECT_EQ(
      RunLinker({"-o", "a.hex", "-m", "out.map", "-s", "out.sym", "demo.mpo", "ext.mpo"}, host),
      link::kLinkFailure);
  EXPECT_EQ(host.errors, "zarnlink: fatal error: cannot write out.sym: Permission denied\n");
  // The old a.hex is still in place and out.map does not exist, although neither had a problem of
  // its own.
  EXPECT_EQ(host.files, before);
  host.errors.clear();
  EXPECT_EQ(RunLinker({"-o", "out.hex", "-m", "out2.map", "demo.mpo", "ext.mpo"}, host),
            link::kLinkFailure);
  EXPECT_EQ(host.errors, "zarnlink: fatal error: cannot write out2.map: No space left on device\n");
  // Uses count() because files["out2.map"] would create the entry it is asked about.
  EXPECT_FALSE(host.files.count("out2.map"));
  // So does one whose rename into place fails, with the reason.
  host.unrenamable["out3.hex"] = true;
  host.errors.clear();
  EXPECT_EQ(RunLinker({"-o", "out3.hex", "demo.mpo", "ext.mpo"}, host), link::kLinkFailure);
  EXPECT_NE(host.errors.find("cannot write out3.hex: Device or resource busy"), std::string::npos)
      << host.errors;
  EXPECT_FALSE(host.files.count("out3.hex"));

  // The default output is a.hex, replaced as a whole.
  EXPECT_EQ(RunLinker({"demo.mpo", "ext.mpo"}, host), link::kLinked);
  // The old text is gone and the first record announces nine data bytes.
  EXPECT_EQ(host.files["a.hex"].substr(0, 3), ":09");
}

TEST(LinkRun, TwoOutputsOfOneNameAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each pair of the three output options appears once. In the last case the file already exists,
  // and its contents must survive the refusal.
  const Case cases[] = {
      {{"-o", "a.hex", "-m", "a.hex"}, "-o a.hex and -m a.hex name the same file"},
      {{"-m", "x.map", "-s", "x.map"}, "-m x.map and -s x.map name the same file"},
      {{"-o", "old.sym", "-s", "old.sym"}, "-o old.sym and -s old.sym name the same file"},
  };
  for (const Case& c : cases) {
    // A new host for each case, so neither messages nor files carry over to the next comparison.
    MemoryHost host = MakeHost();
    host.files["demo.mpo"] = ReadTestData("link/two_modules/demo.mpo");
    host.files["ext.mpo"] = ReadTestData("link/two_modules/ext.mpo");
    host.files["old.sym"] = "old\n";
    const std::map<std::string, std::string> before = host.files;
    // The cases are const, so the input files are added to a copy.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"demo.mpo", "ext.mpo"});
    EXPECT_EQ(RunLinker(args, host), link::kLinkFailure) << c.message;
    EXPECT_EQ(host.errors, "zarnlink: fatal error: " + c.message + "\n");
    // The refusal comes before any output is written: no file is added and old.sym keeps its text.
    EXPECT_EQ(host.files, before) << c.message;
  }
  // A device is written in place, so two outputs may share one.
  MemoryHost host = MakeHost();
  host.files["demo.mpo"] = ReadTestData("link/two_modules/demo.mpo");
  host.files["ext.mpo"] = ReadTestData("link/two_modules/ext.mpo");
  // Names in notRegular stand for devices. The same pair of options under an ordinary name is
  // refused above, so this entry alone makes the difference.
  host.notRegular.insert("/dev/null");
  EXPECT_EQ(RunLinker({"-m", "/dev/null", "-s", "/dev/null", "demo.mpo", "ext.mpo"}, host),
            link::kLinked)
      << host.errors;
}

TEST(LinkRun, NulNamesAreOrdinaryFiles) {
  // Inputs and outputs named nul.* are read and written like any other file: the
  // same bytes as under ordinary names.
  MemoryHost reference = MakeHost();
  reference.files["demo.mpo"] = ReadTestData("link/two_modules/demo.mpo");
  reference.files["ext.mpo"] = ReadTestData("link/two_modules/ext.mpo");
  // This run under plain names supplies the expected text for all three outputs. The check of its
  // first record guards against comparing one empty file with another.
  ASSERT_EQ(
      RunLinker({"-o", "a.hex", "-m", "a.map", "-s", "a.sym", "demo.mpo", "ext.mpo"}, reference),
      link::kLinked);
  ASSERT_EQ(reference.files["a.hex"].substr(0, 3), ":09");

  MemoryHost host = MakeHost();
  // The same module contents under names that vary in case, directory and extension; the outputs
  // below vary likewise, down to a bare "nul".
  host.files["nul.mpo"] = reference.files["demo.mpo"];
  host.files["sub/NUL.MPO"] = reference.files["ext.mpo"];
  EXPECT_EQ(RunLinker({"-o", "NUL.HEX", "-m", "sub/Nul.map", "-s", "nul", "nul.mpo", "sub/NUL.MPO"},
                      host),
            link::kLinked)
      << host.errors;
  EXPECT_EQ(host.files["NUL.HEX"], reference.files["a.hex"]);
  // The map names each module's file.
  std::string map = reference.files["a.map"];
  // The newline in each search text ties the match to the end of a line. Just the first match is
  // exchanged, so a file named at two line ends would make the comparison fail.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"demo.mpo\n", "nul.mpo\n"},
                                 {"ext.mpo\n", "sub/NUL.MPO\n"}}) {
    // replace() throws when given the position of a failed search, so the test stops here with a
    // clearer message.
    ASSERT_NE(map.find(from), std::string::npos);
    map.replace(map.find(from), from.size(), to);
  }
  EXPECT_EQ(host.files["sub/Nul.map"], map);
  EXPECT_EQ(host.files["nul"], reference.files["a.sym"]);

  // A missing nul.mpo is missing, not an empty module; two outputs named nul.hex are
  // one file.
  host.errors.clear();
  // If the name were taken for the null device, the open would succeed and give no bytes; the
  // message proves that the path was really looked up.
  EXPECT_EQ(RunLinker({"-o", "x.hex", "absent/nul.mpo"}, host), link::kLinkFailure);
  EXPECT_EQ(host.errors,
            "zarnlink: fatal error: cannot open absent/nul.mpo: No such file or directory\n");
  host.errors.clear();
  EXPECT_EQ(RunLinker({"-o", "nul.hex", "-m", "nul.hex", "nul.mpo", "sub/NUL.MPO"}, host),
            link::kLinkFailure);
  EXPECT_EQ(host.errors, "zarnlink: fatal error: -o nul.hex and -m nul.hex name the same file\n");

  // So is a file named "-": linked when it is there, a missing input when not.
  host.errors.clear();
  // The same command runs twice, first without and then with a file called "-", so the file's
  // presence is the one thing that changes the outcome.
  EXPECT_EQ(RunLinker({"-o", "dash.hex", "-", "sub/NUL.MPO"}, host), link::kLinkFailure);
  EXPECT_NE(host.errors.find("cannot open -"), std::string::npos) << host.errors;
  host.files["-"] = reference.files["demo.mpo"];
  EXPECT_EQ(RunLinker({"-o", "dash.hex", "-", "sub/NUL.MPO"}, host), link::kLinked);
  EXPECT_EQ(host.files["dash.hex"], reference.files["a.hex"]);
}

TEST(LinkRun, AMalformedSourceDateEpochStopsAnAbsoluteModuleOnly) {
  MemoryHost host = MakeHost();
  host.files["demo.mpo"] = ReadTestData("link/two_modules/demo.mpo");
  host.files["ext.mpo"] = ReadTestData("link/two_modules/ext.mpo");
  // The host reports this text as its reason for having no usable clock, and the linker is
  // expected to pass it on word for word.
  host.clockProblem = "SOURCE_DATE_EPOCH is not a non-negative decimal number of seconds: '1.5'";
  const std::map<std::string, std::string> before = host.files;
  // The absolute module carries the date and time, which cannot be honoured.
  EXPECT_EQ(RunLinker({"-o", "one.mpo", "-m", "one.map", "demo.mpo", "ext.mpo"}, host),
            link::kLinkFailure);
  EXPECT_EQ(host.errors, "zarnlink: fatal error: " + host.clockProblem + "\n");
  // The map carries no blame here, yet one.map must be absent too: the run fails as a whole.
  EXPECT_EQ(host.files, before);
  // The other formats carry no date.
  host.errors.clear();
  // The same unusable clock is still set, so success shows that an image link does not depend on
  // it.
  EXPECT_EQ(RunLinker({"-o", "one.hex", "demo.mpo", "ext.mpo"}, host), link::kLinked);
  EXPECT_EQ(host.errors, "");
}

TEST(LinkOptions, BadUsageIsOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Several cases sit just past a limit: 0x10000 and 65536 exceed 0xFFFF by one, 256 exceeds 0xFF
  // by one, and in 0x10-0x0F the low end is one above the high end. 08 is bad because the leading
  // zero makes it octal. The name "toolong" has seven characters and is reported in upper case.
  const Case cases[] = {
      {{}, "no input files (see zarnlink --help)"},
      {{"-q"}, "no input files (see zarnlink --help)"},
      {{"-x", "a.mpo"}, "unknown option '-x' (see zarnlink --help)"},
      {{"--output=a", "a.mpo"}, "unknown option '--output' (see zarnlink --help)"},
      {{"a.mpo", "-o"}, "option '-o' needs an argument (see zarnlink --help)"},
      {{"a.mpo", "--fill"}, "option '--fill' needs an argument (see zarnlink --help)"},
      {{"--help=1"}, "option '--help' takes no argument (see zarnlink --help)"},
      {{"-f", "elf", "a.mpo"}, "unknown output format 'elf' (ihex, srec, bin or mpo)"},
      {{"-T", "program=0x10000", "a.mpo"}, "-T '0x10000' is above 0xFFFF"},
      {{"-T", "program=", "a.mpo"}, "bad number '' for -T (0xF000, 61440, 0170000 or >F000)"},
      {{"-T", "code=0", "a.mpo"},
       "bad -T 'code=0' (program=ADDR, data=ADDR, common=ADDR or COMMON:NAME=ADDR)"},
      {{"-T", "program", "a.mpo"},
       "bad -T 'program' (program=ADDR, data=ADDR, common=ADDR or COMMON:NAME=ADDR)"},
      {{"-T", "common:toolong=0", "a.mpo"}, "common name 'TOOLONG' is longer than 6 characters"},
      {{"-e", "0x1G", "a.mpo"}, "bad number '0x1G' for -e (0xF000, 61440, 0170000 or >F000)"},
      {{"-e", "08", "a.mpo"}, "bad number '08' for -e (0xF000, 61440, 0170000 or >F000)"},
      {{"-e", ">", "a.mpo"}, "bad number '>' for -e (0xF000, 61440, 0170000 or >F000)"},
      {{"--fill=256", "a.mpo"}, "--fill '256' is above 0xFF"},
      {{"--fill=0x", "a.mpo"}, "bad number '0x' for --fill (0xF000, 61440, 0170000 or >F000)"},
      {{"--range=0xF000", "a.mpo"}, "bad range '0xF000' for --range: LO-HI with LO not above HI"},
      {{"--range=0x10-0x0F", "a.mpo"},
       "bad range '0x10-0x0F' for --range: LO-HI with LO not above HI"},
      {{"--range=0-65536", "a.mpo"}, "--range '65536' is above 0xFFFF"},
  };
  for (const Case& c : cases) {
    MemoryHost host = MakeHost();
    // The input exists and is readable, so the failure can come only from the arguments.
    host.files["a.mpo"] = ReadTestData("link/two_modules/demo.mpo");
    EXPECT_EQ(RunLinker(c.args, host), link::kLinkFailure) << c.message;
    // The text is compared as a whole, so a second message would fail. Usage errors say "error",
    // unlike the "fatal error" of a failed run.
    EXPECT_EQ(host.errors, "zarnlink: error: " + c.message + "\n");
    // The input is still the one file on the host, hence no output was begun.
    EXPECT_EQ(host.files.size(), 1u) << c.message;
  }
}

TEST(LinkOptions, NumbersFormatsAndOptionPlacement) {
  struct Number {
    const char* text;
    std::uint32_t value;
  };
  // The first, third, fourth and fifth entries write one value in four notations: in octal,
  // 0170000 is 32768 + 28672 = 61440, which is 0xF000.
  for (const Number& n :
       {Number{"0xF000", 0xF000}, Number{"0XfFfF", 0xFFFF}, Number{"61440", 61440},
        Number{"0170000", 0xF000}, Number{">F000", 0xF000}, Number{">ff", 0xFF}, Number{"0", 0}}) {
    // Starts at 1 so that the case "0" passes only if the parser really stores its result.
    std::uint32_t value = 1;
    EXPECT_TRUE(link::ParseNumber(n.text, 0xFFFF, value)) << n.text;
    EXPECT_EQ(value, n.value) << n.text;
  }
  std::uint32_t value = 0;
  // Signs, trailing blanks and prefixes without digits are rejected as well as values past the
  // limit; ">10000" is 65536 in hex.
  for (const char* bad : {"", "x", "-1", "1 ", "0x", "09", "65536", ">10000", "+5"}) {
    EXPECT_FALSE(link::ParseNumber(bad, 0xFFFF, value)) << bad;
  }

  struct Named {
    const char* name;
    link::Format format;
  };
  // The extension counts in any case. The dot in "dir.bin/x" belongs to the directory, so that
  // name has no extension and takes the same default as an unknown one.
  for (const Named& n :
       {Named{"a.hex", link::Format::kIhex}, Named{"A.IHX", link::Format::kIhex},
        Named{"rom.s19", link::Format::kSrec}, Named{"x.SREC", link::Format::kSrec},
        Named{"x.mot", link::Format::kSrec}, Named{"x.bin", link::Format::kBin},
        Named{"x.Rom", link::Format::kBin}, Named{"x.mpo", link::Format::kMpo},
        Named{"x.out", link::Format::kIhex}, Named{"dir.bin/x", link::Format::kIhex},
        Named{"noext", link::Format::kIhex}}) {
    EXPECT_EQ(link::FormatForName(n.name), n.format) << n.name;
  }

  // Options after the files, clusters, attached arguments and "--".
  link::Options options;
  // Shared by the three parses below and shown when one of them fails.
  std::string error;
  ASSERT_TRUE(link::ParseOptions(
      {"a.mpo", "-qoout.bin", "-f", "SREC", "-Tdata=>10", "-e", "MAIN", "--", "-b.mpo"}, options,
      error))
      << error;
  // "-b.mpo" counts as a file because it follows "--". Inputs keep the order in which they were
  // given.
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.mpo", "-b.mpo"}));
  EXPECT_TRUE(options.quiet);
  // In "-qoout.bin" the q takes no argument, so the cluster goes on to o, which takes the rest as
  // its file name.
  EXPECT_EQ(options.output, "out.bin");
  EXPECT_EQ(options.format, link::Format::kSrec);  // -f wins over the extension
  // The argument "data=>10" is data= followed by the hex number >10, so the base is 16.
  EXPECT_EQ(options.dataBase, 0x10);
  EXPECT_EQ(options.entrySymbol, "MAIN");

  // Long options take their value after "=" or as the next argument.
  link::Options spaced;
  ASSERT_TRUE(link::ParseOptions({"--fill", "0", "--range", ">F000->FFFF", "a.mpo"}, spaced, error))
      << error;
  EXPECT_EQ(spaced.fill, 0);
  // The hyphen parts the two ends and the ">" after it is the hex mark of the second number.
  EXPECT_EQ(spaced.range, (std::pair<std::uint16_t, std::uint16_t>{0xF000, 0xFFFF}));
  EXPECT_EQ(spaced.inputs, std::vector<std::string>{"a.mpo"});

  // A lone "-" is a file of that name among the others: the linker never reads
  // standard input, and drops no input.
  link::Options dash;
  ASSERT_TRUE(link::ParseOptions({"a.mpo", "-", "-q", "b.mpo"}, dash, error)) << error;
  // The "-q" after the dash is still read as an option, so a lone dash does not end the options as
  // "--" does.
  EXPECT_EQ(dash.inputs, (std::vector<std::string>{"a.mpo", "-", "b.mpo"}));
}

TEST(LinkOptions, HelpAndVersionGoToStandardOutput) {
  // Short or long, alone or after other options, each stops the parse where it
  // stands: what follows is not read, so a bad option after it is no error.
  const std::vector<std::vector<std::string>> versions = {
      {"--version"}, {"-V"}, {"-q", "-V", "a.mpo"}, {"-qV"}, {"--version", "-x"}};
  // The input a.mpo does not exist on the host, and "-x" is an unknown option; neither matters, as
  // both stand after the option that ends the parse.
  for (const auto& args : versions) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    MemoryHost host = MakeHost();
    EXPECT_EQ(RunLinker(args, host), link::kLinked);
    // The version macro is joined to the text around it, so it must be a string literal.
    EXPECT_EQ(host.console, "zarnlink " ZARN_VERSION "\n");
    EXPECT_EQ(host.errors, "");
    // A command that asks for the version is a success without inputs and leaves nothing behind.
    EXPECT_TRUE(host.files.empty());
  }
  const std::vector<std::vector<std::string>> helps = {
      {"--help"}, {"-h"}, {"-o", "x.hex", "-h"}, {"-h", "--bogus"}};
  for (const auto& args : helps) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    MemoryHost host = MakeHost();
    EXPECT_EQ(RunLinker(args, host), link::kLinked);
    // Looks for fragments only, so the wording and order of the help text can change while these
    // parts stay.
    for (const char* part : {"Usage: zarnlink", "-o FILE", "-T COMMON:NAME=ADDR", "--range=LO-HI",
                             "-h, --help", "-V, --version", "Exit status"}) {
      EXPECT_NE(host.console.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(host.errors, "");
    // One case names an output before asking for help; that file must not be created.
    EXPECT_TRUE(host.files.empty());
  }
}

}  // namespace
}  // namespace zarn
