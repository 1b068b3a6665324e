// zarndis as a program over the in-memory host: the bundled example there and back,
// the input formats, the info and symbol files and their faults, the options, the
// labels and the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dis/program.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "link/linker.h"

namespace zarn {
namespace {

// Runs the disassembler in process against a MemoryHost, whose files map and console and errors
// strings stand in for disk and terminal. BuildDemo assembles and links the example program to get
// an image, and Disassemble does one run over a host and gathers its status, source and messages.
// With these the tests check the way back to the same hex, the agreement of the input formats, and
// the faults, which end with status 2 and a message. ReadExample reads the real file system and
// gives an empty string when the file cannot be opened.
std::string ReadExample(const std::string& name) {
  const auto path = std::filesystem::path(ZARN_TEST_DATA_DIR) / ".." / ".." / "examples" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DisRun {
  int status = 0;
  std::string out;     // the source written (the -o file)
  std::string errors;  // standard error
};

/// zarndis with `args` over `host`, writing to out.asm.
DisRun Disassemble(MemoryHost& host, std::vector<std::string> args) {
  args.insert(args.begin(), {"-o", "out.asm"});
  DisRun run;
  // The host may have served the assembler, the linker or an earlier run, so their messages are
  // dropped and run.errors holds this run's alone.
  host.errors.clear();
  run.status = RunDisassembler(args, host);
  // Indexing the map would create an empty out.asm, and CheckFaults counts that entry to prove
  // that nothing was written, hence the count first. An out.asm from an earlier run on the same
  // host stays in place, so check status before relying on out.
  run.out = host.files.count("out.asm") ? host.files["out.asm"] : std::string();
  run.errors = host.errors;
  return run;
}

/// The demonstration program assembled and linked to demo.hex with demo.sym.
void BuildDemo(MemoryHost& host, const std::string& before = "") {
  // The text in before goes ahead of both assembled modules but not of defs.asm, which is put in
  // the host without being named on a command line.
  host.files["demo.asm"] = before + ReadExample("demo.asm");
  host.files["conio.asm"] = before + ReadExample("conio.asm");
  host.files["defs.asm"] = ReadExample("defs.asm");
  // A failed ASSERT returns from this helper only and the calling test goes on, so a build fault
  // may be followed by further failures; the first one is the cause.
  ASSERT_EQ(0, RunAssembler({"-q", "-o", "demo.mpo", "demo.asm"}, host)) << host.errors;
  ASSERT_EQ(0, RunAssembler({"-q", "-o", "conio.mpo", "conio.asm"}, host)) << host.errors;
  ASSERT_EQ(0, RunLinker({"-o", "demo.hex", "-s", "demo.sym", "demo.mpo", "conio.mpo"}, host))
      << host.errors;
}

// Matches a whole line, blanks included. The newline put in front lets the first line of the text
// match too; a last line without its newline does not match.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(DisRun, TheExampleGoesToSourceAndBackToTheSameHexWithItsNames) {
  // Once as the example stands (its DEF names in the symbol file), once with every
  // local symbol in the symbol file too.
  for (const std::string& before : {std::string(), std::string("       OPTION SYMBOLS\n")}) {
    SCOPED_TRACE(before.empty() ? "as it stands" : "with OPTION SYMBOLS");
    MemoryHost host;
    BuildDemo(host, before);
    const std::string hex = host.files["demo.hex"];
    // The symbol file is what gives the names back: the hex records hold only addresses and bytes.
    const DisRun run = Disassemble(host, {"-s", "demo.sym", "demo.hex"});
    ASSERT_EQ(0, run.status) << run.errors;
    // The count of lines that fell back is reported on standard error even when the run succeeds,
    // so a good run does not leave errors empty.
    EXPECT_NE(run.errors.find("0 lines fell back to BYTE"), std::string::npos) << run.errors;

    host.files["again.asm"] = run.out;
    ASSERT_EQ(0, RunAssembler({"-q", "-o", "again.mpo", "again.asm"}, host)) << host.errors;
    ASSERT_EQ(0, RunLinker({"-o", "again.hex", "again.mpo"}, host)) << host.errors;
    // The example was linked from two modules and this image from one, yet the hex text must agree
    // character for character, record layout included.
    EXPECT_EQ(hex, host.files["again.hex"]) << run.out;

    EXPECT_TRUE(HasLine(run.out, "START  CLR    B")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "PUTC   MOVP   A,P7")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "       CALL   @PUTS")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "       STA    @SUM")) << run.out;
    if (!before.empty()) {
      // Each name is padded to the six columns of the label field and followed by a blank. With
      // the newline in front, a name used only as an operand does not count, nor does a longer
      // label that starts with the same letters.
      for (const char* name : {"LOOP  ", "PUTSX ", "TABLE ", "LIMITS", "MSG   "}) {
        EXPECT_NE(run.out.find(std::string("\n") + name + " "), std::string::npos)
            << name << " is missing:\n"
            << run.out;
      }
      // CR (13) of the EQUs labels the instruction at 13 (the file cannot tell a
      // constant from an address); COUNT (8) lies inside one and is equated.
      EXPECT_TRUE(HasLine(run.out, "CR     DJNZ   R4,LOOP")) << run.out;
      EXPECT_TRUE(HasLine(run.out, "COUNT  EQU    >0008")) << run.out;
      EXPECT_TRUE(HasLine(run.out, "       MOVD   %MSG,R7")) << run.out;
    }
  }
}

TEST(DisRun, EachInputFormatGivesTheSameSource) {
  MemoryHost host;
  BuildDemo(host);
  ASSERT_EQ(0, RunLinker({"-o", "demo.s19", "demo.mpo", "conio.mpo"}, host));
  ASSERT_EQ(0, RunLinker({"-o", "demo.bin", "demo.mpo", "conio.mpo"}, host));
  ASSERT_EQ(0, RunLinker({"-o", "demo.abs", "-f", "mpo", "demo.mpo", "conio.mpo"}, host));
  // The same hex text under another suffix, to be read with -f ihex below.
  host.files["demo.raw"] = host.files["demo.hex"];
  // Leaves out the text ahead of the first line holding a lone asterisk, so the heading may differ
  // between inputs. Output without such a line makes substr throw, which fails the test.
  auto body = [](const std::string& text) { return text.substr(text.find("\n*\n")); };
  const DisRun hex = Disassemble(host, {"demo.hex"});
  ASSERT_EQ(0, hex.status) << hex.errors;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"demo.s19"}, {"demo.bin"}, {"-f", "mpo", "demo.abs"}, {"-f", "ihex", "demo.raw"}}) {
    SCOPED_TRACE(args.back());
    const DisRun run = Disassemble(host, args);
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_EQ(body(hex.out), body(run.out));
  }
  // A binary image placed elsewhere, with a byte that is a line end.
  host.files["two.bin"] = std::string("\x0D\x0A\x00", 3);
  const DisRun bin = Disassemble(host, {"--base=0xF000", "two.bin"});
  ASSERT_EQ(0, bin.status) << bin.errors;
  EXPECT_TRUE(HasLine(bin.out, "       AORG   >F000")) << bin.out;
  EXPECT_TRUE(HasLine(bin.out, "       LDSP")) << bin.out;
  EXPECT_TRUE(HasLine(bin.out, "       RETS")) << bin.out;
  EXPECT_TRUE(HasLine(bin.out, "       NOP")) << bin.out;
}

struct FaultCase {
  std::string file;   // its text
  std::string where;  // the expected start of the message
};

// Runs each case on a host of its own, so no file or message carries over. The faulty file is
// stored under name, and args must name both it and img.hex.
void CheckFaults(const std::string& name, std::vector<std::string> args,
                 const std::vector<FaultCase>& cases) {
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryHost host;
    // A good image, so that the fault can only come from the other file. Its checksum brings the
    // record's bytes to zero modulo 256: 04 + 00 + 01 + 0A + 0B is 1A, and 1A + E6 is 100.
    host.files["img.hex"] = ":0400000000010A0BE6\n:00000001FF\n";
    host.files[name] = c.file;
    const DisRun run = Disassemble(host, args);
    EXPECT_EQ(2, run.status);
    // Position 0 means that the message opens the error text; find gives npos when it is absent,
    // which fails as well.
    EXPECT_EQ(0u, run.errors.find(c.where)) << run.errors;
    // A single newline means a single message: the run reports one fault and adds no summary.
    EXPECT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n')) << run.errors;
    EXPECT_EQ(0u, host.files.count("out.asm"));
  }
}

TEST(DisRun, EveryMalformedInfoLineIsAnErrorAtItsFileAndLine) {
  CheckFaults("x.inf", {"-i", "x.inf", "img.hex"},
              {
                  {"codes 0-3\n", "x.inf:1: error: unknown statement 'codes'"},
                  {"# fine\n\ncode 0-3\nbytes\n", "x.inf:4: error: 'bytes' takes one range"},
                  {"words 3-1\n", "x.inf:1: error: bad range '3-1'"},
                  {"text 0-\n", "x.inf:1: error: bad range '0-'"},
                  {"code 0-0x10000\n", "x.inf:1: error: bad range"},
                  {"code 0-3 4-5\n", "x.inf:1: error: 'code' takes one range"},
                  {"entry\n", "x.inf:1: error: 'entry' takes one address"},
                  {"entry 12G\n", "x.inf:1: error: bad address '12G'"},
                  {"entry 1 2\n", "x.inf:1: error: 'entry' takes one address"},
                  {"label START\n", "x.inf:1: error: 'label' takes a name"},
                  {"label start 1\n", "x.inf:1: error: 'start' is not a symbol name"},
                  {"label R12 1\n", "x.inf:1: error: 'R12' is not a symbol name"},
                  {"label TOOLONG 1\n", "x.inf:1: error: 'TOOLONG' is not a symbol name"},
                  {"label GO >1X\n", "x.inf:1: error: bad address '>1X'"},
                  {"label GO 1\nlabel GO 2\n", "x.inf:2: error: GO is given twice"},
                  {"comment\n", "x.inf:1: error: 'comment' takes an address"},
                  {"comment $10000 text\n", "x.inf:1: error: bad address '$10000'"},
              });
}

TEST(DisRun, EveryMalformedSymbolLineIsAnErrorAtItsFileAndLine) {
  CheckFaults("x.sym", {"-s", "x.sym", "img.hex"},
              {
                  {"START = $0000\nSTART $0000\n", "x.sym:2: error: not a symbol line"},
                  {"START = 0x0000\n", "x.sym:1: error: not a symbol line"},
                  {"START = $00000\n", "x.sym:1: error: not a symbol line"},
                  {"START = $00G0\n", "x.sym:1: error: not a symbol line"},
                  {"START = $0000 X\n", "x.sym:1: error: not a symbol line"},
                  {"START =\n", "x.sym:1: error: not a symbol line"},
                  {"9LIVES = $0000\n", "x.sym:1: error: '9LIVES' is not a symbol name"},
                  {"A = $0000\n", "x.sym:1: error: 'A' is not a symbol name"},
              });
}

TEST(DisRun, EveryMalformedImageIsAnErrorAtItsFileAndLine) {
  // The third record announces five data bytes but has four before its checksum. In the fourth
  // case the type 04 record sets the upper address half to 0001, so the next record's offset 0000
  // means 0x10000. The last image is well formed but empty, so its message names no line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {":0400000000010A0BE6\n0400\n", "img.hex:2: error: not an Intel HEX record"},
      {":0400000000010A0BE7\n", "img.hex:1: error: checksum 0xE7 of the record should be 0xE6"},
      {":0500000000010A0BE6\n", "img.hex:1: error: not an Intel HEX record"},
      {":020000040001F9\n:0100000000FF\n", "img.hex:2: error: bytes at 0x10000 lie above 0xFFFF"},
      {":0100000001FE\n:0100000002FD\n", "img.hex:2: error: byte 0x0000 given twice"},
      {":00000006FA\n", "img.hex:1: error: record type 0x06 is not handled"},
      {":00000001FF\n", "zarndis: img.hex: the image holds no byte"},
  };
  for (const auto& [text, where] : cases) {
    SCOPED_TRACE(text);
    MemoryHost host;
    host.files["img.hex"] = text;
    const DisRun run = Disassemble(host, {"img.hex"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.errors.find(where)) << run.errors;
  }
  // An S-record's checksum is the ones' complement of the low byte of the sum: 05 + C5 + D5 is
  // 19F, and the complement of 9F is 60. The S4 line has a correct checksum, so its type alone
  // makes it fail.
  const std::vector<std::pair<std::string, std::string>> records = {
      {"S1050000C5D560\nS2\n", "img.s19:2: error: not an S-record"},
      {"S1050000C5D561\n", "img.s19:1: error: checksum 0x61 of the S-record should be 0x60"},
      {"S9030000FC\nS4030000FC\n", "img.s19:2: error: not an S-record"},
  };
  for (const auto& [text, where] : records) {
    SCOPED_TRACE(text);
    MemoryHost host;
    host.files["img.s19"] = text;
    const DisRun run = Disassemble(host, {"img.s19"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.errors.find(where)) << run.errors;
  }
  // A module is read by the linker, which names the file and line it stops at.
  MemoryHost host;
  host.files["bad.mpo"] = "not a module\n";
  const DisRun run = Disassemble(host, {"bad.mpo"});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(0u, run.errors.find("bad.mpo:1: ")) << run.errors;
  // Too many bytes for memory from the base given.
  host.files["big.bin"] = std::string(0x20, '\0');
  // From 0xFFF0 only 16 bytes fit below 0x10000, and the image has 32.
  EXPECT_EQ(2, Disassemble(host, {"--base=0xFFF0", "big.bin"}).status);
}

TEST(DisRun, UsageFaultsAndTheOutputNeverReplacingAnInput) {
  MemoryHost host;
  host.files["img.hex"] = ":0400000000010A0BE6\n:00000001FF\n";
  host.files["img.sym"] = "GO = $0001\n";
  // Neither two.hex nor img.bin is in the host, yet the message concerns the arguments: these
  // faults are found before an input is opened.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "zarndis: no input file"},
      {{"img.hex", "two.hex"}, "zarndis: more than one input file: img.hex and two.hex"},
      {{"-x", "img.hex"}, "zarndis: unknown option '-x'"},
      {{"--frobnicate", "img.hex"}, "zarndis: unknown option '--frobnicate'"},
      {{"-f", "elf", "img.hex"}, "zarndis: unknown input format 'elf'"},
      {{"--entry=zz", "img.hex"}, "zarndis: bad address 'zz' for --entry"},
      {{"--base=0x10000", "img.bin"}, "zarndis: bad address '0x10000' for --base"},
      {{"--no-verify=1", "img.hex"}, "zarndis: option '--no-verify' takes no argument"},
      {{"img.hex", "-s"}, "zarndis: option '-s' needs an argument"},
      {{"missing.hex"}, "zarndis: cannot open missing.hex"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    host.errors.clear();
    // Called directly, since Disassemble would add an -o of its own to the arguments under test.
    EXPECT_EQ(2, RunDisassembler(args, host));
    EXPECT_EQ(0u, host.errors.find(message)) << host.errors;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "img.hex", "img.hex"},
        std::vector<std::string>{"-o", "img.sym", "-s", "img.sym", "img.hex"}}) {
    host.errors.clear();
    EXPECT_EQ(2, RunDisassembler(args, host));
    EXPECT_NE(host.errors.find("name the same file"), std::string::npos) << host.errors;
  }
  // After all the refused runs both inputs must still hold their first text.
  EXPECT_EQ(":0400000000010A0BE6\n:00000001FF\n", host.files["img.hex"]);
  EXPECT_EQ("GO = $0001\n", host.files["img.sym"]);

  host.console.clear();
  EXPECT_EQ(0, RunDisassembler({"--help"}, host));
  EXPECT_EQ(0u, host.console.find("Usage: zarndis [options] FILE\n"));
  host.console.clear();
  EXPECT_EQ(0, RunDisassembler({"-V"}, host));
  EXPECT_EQ("zarndis " ZARN_VERSION "\n", host.console);
  // Without -o the source goes to standard output.
  host.console.clear();
  EXPECT_EQ(0, RunDisassembler({"img.hex"}, host));
  EXPECT_NE(host.console.find("       IDLE\n"), std::string::npos) << host.console;
}

}  // namespace
}  // namespace zarn
