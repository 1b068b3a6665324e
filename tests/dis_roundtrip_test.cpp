// The round trip of zarndis: random images (seeded; several sizes, densities, runs
// and gaps; with and without entry points and info files) and assembled programs
// come back byte for byte, the fall-back to BYTE is rare on random code and never
// needed for an assembled program; the fall-back itself, under a reassembler that
// misreads a line, and the fault when nothing can converge. Also what tracing, the
// info file and the labels make of an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dis/image.h"
#include "dis/program.h"
#include "dis/verify.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "link/linker.h"

namespace zarn::dis {
namespace {

/// Intel HEX of `image`, written here without the linker: 16 bytes a record.
std::string HexOf(const Image& image) {
  std::string out;
  char text[16];
  for (const Run& run : Runs(image)) {
    for (std::uint32_t at = run.lo; at <= run.hi; at += 16) {
      const std::uint32_t n = std::min<std::uint32_t>(16, run.hi - at + 1);
      unsigned sum = n + (at >> 8) + (at & 0xFF);
      std::snprintf(text, sizeof text, ":%02X%04X00", n, at);
      out += text;
      for (std::uint32_t i = 0; i < n; ++i) {
        sum += image.At(at + i);
        std::snprintf(text, sizeof text, "%02X", image.At(at + i));
        out += text;
      }
      std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
      out += text;
    }
  }
  return out + ":00000001FF\n";
}

struct Outcome {
  int status = 0;
  std::string source;
  std::string errors;
  int fallbacks = -1;
  int instructions = 0;
};

/// zarndis over `image` with `args` (and the files in `extra`), the real round trip.
Outcome Disassemble(const Image& image, std::vector<std::string> args,
                    const std::map<std::string, std::string>& extra = {},
                    const Reassembler& reassemble = Reassemble) {
  MemoryHost host;
  host.files["img.hex"] = HexOf(image);
  for (const auto& [name, text] : extra) host.files[name] = text;
  args.insert(args.end(), {"-o", "out.asm", "img.hex"});
  Outcome o;
  o.status = RunDisassembler(args, host, reassemble);
  o.source = host.files.count("out.asm") ? host.files["out.asm"] : std::string();
  o.errors = host.errors;
  const std::size_t fell = o.errors.find(" fell back to BYTE");
  if (fell != std::string::npos) {
    const std::size_t semi = o.errors.rfind("; ", fell);
    o.fallbacks = std::atoi(o.errors.c_str() + semi + 2);
    const std::size_t bytes = o.errors.find(" bytes, ");
    o.instructions = std::atoi(o.errors.c_str() + bytes + 8);
  }
  return o;
}

/// Assembles and links `source` independently of zarndis.
Image AssembleToImage(const std::string& source) {
  const Reassembly r = Reassemble(source);
  EXPECT_TRUE(r.linked) << r.problem;
  EXPECT_TRUE(r.noted.empty()) << "diagnostic on line " << r.noted.front();
  return r.image;
}

struct Shape {
  std::uint32_t seed;
  int runs;
  int longest;  // bytes in a run at most
  int gap;      // bytes between runs at most
};

Image RandomImage(const Shape& shape) {
  std::mt19937 random(shape.seed);
  Image image;
  std::uint32_t at = random() % 64;
  for (int r = 0; r < shape.runs && at < kMemorySize; ++r) {
    const std::uint32_t length = 1 + random() % static_cast<std::uint32_t>(shape.longest);
    for (std::uint32_t i = 0; i < length && at < kMemorySize; ++i, ++at) {
      image.Put(at, static_cast<std::uint8_t>(random()));
    }
    at += 1 + random() % static_cast<std::uint32_t>(shape.gap);
  }
  return image;
}

std::string Hex4(std::uint32_t a) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", a);
  return text;
}

/// Present addresses picked at random.
std::vector<std::uint32_t> Addresses(const Image& image, std::mt19937& random, int n) {
  std::vector<std::uint32_t> out;
  while (static_cast<int>(out.size()) < n) {
    const std::uint32_t a = random() % kMemorySize;
    if (image.Has(a)) out.push_back(a);
  }
  return out;
}

/// An info file of random ranges of every kind, labels (some outside the image, some
/// with the names automatic labels would take), comments and entry points.
std::string RandomInfo(const Image& image, std::uint32_t seed) {
  std::mt19937 random(seed);
  const char* kinds[] = {"code", "bytes", "words", "text"};
  std::string info = "# random\n";
  const auto starts = Addresses(image, random, 24);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::uint32_t hi = std::min<std::uint32_t>(0xFFFF, starts[i] + random() % 200);
    info += std::string(kinds[i % 4]) + " " + Hex4(starts[i]) + "-" + Hex4(hi) + "  # range\n";
  }
  int n = 0;
  for (std::uint32_t a : Addresses(image, random, 12)) {
    info += "label N" + std::to_string(n++) + " " + Hex4(a) + " named here\n";
    info += "label L" + Hex4(random() % kMemorySize).substr(2) + " " + Hex4(a) + "\n";
    info += "comment " + Hex4(a + 1) + " a note\n";
  }
  info += "label FAR " + Hex4(random() % kMemorySize) + "\n";
  for (std::uint32_t a : Addresses(image, random, 3)) info += "entry " + Hex4(a) + "\n";
  return info;
}

TEST(DisRoundTrip, RandomImagesComeBackByteForByte) {
  const std::vector<Shape> shapes = {
      {1, 1, 16, 1},       // one small run
      {2, 1, 4096, 1},     // one dense run
      {3, 40, 64, 40},     // many short runs, short gaps
      {4, 12, 600, 3000},  // sparse
      {5, 200, 8, 2},      // runs of a few bytes, gaps of one or two
      {6, 1, 65536, 1},    // the whole of memory
  };
  long fallbacks = 0;
  long instructions = 0;
  for (const Shape& shape : shapes) {
    const Image image = RandomImage(shape);
    std::mt19937 random(shape.seed * 7);
    const std::vector<std::vector<std::string>> variants = {
        {},
        {"--entry=" + Hex4(Addresses(image, random, 1)[0]),
         "--entry=" + Hex4(Addresses(image, random, 1)[0])},
        {"-i", "img.inf", "--addresses"},
    };
    for (const auto& args : variants) {
      SCOPED_TRACE("seed " + std::to_string(shape.seed) + " with " +
                   (args.empty() ? std::string("no options") : args[0]));
      const Outcome o = Disassemble(image, args, {{"img.inf", RandomInfo(image, shape.seed)}});
      ASSERT_EQ(0, o.status) << o.errors;
      ASSERT_GE(o.fallbacks, 0) << o.errors;
      fallbacks += o.fallbacks;
      instructions += o.instructions;
      EXPECT_TRUE(AssembleToImage(o.source) == image);
    }
  }
  EXPECT_GT(instructions, 20000);
  EXPECT_LE(fallbacks * 1000, instructions) << fallbacks << " of " << instructions;
}

/// A program of every operand form, labels, jumps between them and data, written
/// here as a programmer would (not from the decoder's forms).
std::string RandomProgram(std::uint32_t seed, int lines) {
  std::mt19937 random(seed);
  auto pick = [&](std::vector<std::string> v) { return v[random() % v.size()]; };
  const std::vector<std::string> regs = {"A", "B", "R2", "R9", "R255"};
  const std::vector<std::string> imms = {"%0", "%>FF", "%-1", "%'A'", "%200"};
  std::string src = "       OPTION SYMBOLS\n       AORG   >1000\n";
  int label = 0;
  for (int i = 0; i < lines; ++i) {
    if (i % 8 == 0) src += "X" + std::to_string(label++) + "\n";
    // A jump target at most a few labels away keeps within the displacement.
    const std::string near = "X" + std::to_string(std::max(0, label - 1 - int(random() % 2)));
    switch (random() % 16) {
      case 0:
        src += "       " + pick({"NOP", "EINT", "DINT", "SETC", "TSTB", "LDSP"});
        break;
      case 1:
        src += "       MOV    " + pick(imms) + "," + pick(regs);
        break;
      case 2:
        src += "       MOV    " + pick(regs) + "," + pick(regs);
        break;
      case 3:
        src += "       " + pick({"ADD", "AND", "CMP", "SUB", "DSB"}) + "    " + pick(regs) + "," +
               pick(regs);
        break;
      case 4:
        src += "       BTJO   " + pick(imms) + "," + pick(regs) + "," + near;
        break;
      case 5:
        src += "       " + pick({"INC", "CLR", "SWAP", "RLC"}) + "    " + pick(regs);
        break;
      case 6:
        src += "       DJNZ   " + pick(regs) + "," + near;
        break;
      case 7:
        src += "       " + pick({"PUSH", "POP"}) + "   " + pick({"A", "B", "R7", "ST"});
        break;
      case 8:
        src += "       MOVP   " + pick({"A,P4", "B,P255", "%>12,P0", "P7,A", "P9,B"});
        break;
      case 9:
        src += "       BTJZP  " + pick({"A,P4", "%1,P6"}) + "," + near;
        break;
      case 10:
        src += "       " + pick({"LDA", "STA", "CALL", "BR", "CMPA"}) + "    " +
               pick({"@" + near, "@>1234(B)", "*R5", "@DATA1"});
        break;
      case 11:
        src += "       " + pick({"JMP", "JNZ", "JC", "JL"}) + "    " + near;
        break;
      case 12:
        src += "       TRAP   " + std::to_string(random() % 24);
        break;
      case 13:
        src += "       MOVD   " + pick({"%>ABCD,R4", "%" + near + "(B),R9", "R3,R5"});
        break;
      case 14:
        src += "       " + pick({"BYTE   1,>FF,-1", "DATA   >0102," + near, "TEXT   'AB''C d'"});
        break;
      default:
        src += "       RETS";
        break;
    }
    src += "\n";
  }
  src += "DATA1  BYTE   0\n       END\n";
  return src;
}

TEST(DisRoundTrip, AnAssembledProgramNeedsNoFallBack) {
  for (std::uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MemoryHost host;
    host.files["p.asm"] = RandomProgram(seed, 3000);
    ASSERT_EQ(0, RunAssembler({"-q", "-o", "p.mpo", "p.asm"}, host)) << host.errors;
    ASSERT_EQ(0, RunLinker({"-o", "p.hex", "-s", "p.sym", "p.mpo"}, host)) << host.errors;
    Image image;
    auto hex = MakeTextInput(host.files["p.hex"]);
    InputFault fault;
    ASSERT_TRUE(ReadIntelHex(*hex, image, fault));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-s", "p.sym"},
          std::vector<std::string>{"-s", "p.sym", "--entry=0x1000"}}) {
      const Outcome o = Disassemble(image, args, {{"p.sym", host.files["p.sym"]}});
      ASSERT_EQ(0, o.status) << o.errors;
      EXPECT_EQ(0, o.fallbacks) << o.errors;
      EXPECT_TRUE(AssembleToImage(o.source) == image);
    }
  }
}

/// A reassembler that misreads the first line holding `from` as `to`.
Reassembler Misreading(std::string from, std::string to) {
  return [from, to](const std::string& source) {
    std::string text = source;
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return Reassemble(text);
  };
}

Image Program() {
  // CLR B; INC B; MOV A,B; JMP back to INC B; RETS
  Image image;
  const std::uint8_t bytes[] = {0xC5, 0xC3, 0xC0, 0xE0, 0xFC, 0x0A};
  for (std::uint32_t i = 0; i < sizeof bytes; ++i) image.Put(0x400 + i, bytes[i]);
  return image;
}

TEST(DisRoundTrip, ALineThatReassemblesOtherwiseFallsBackToByte) {
  struct Case {
    std::string from, to, why;
  };
  const std::vector<Case> cases = {
      {"INC    B", "DEC    B", "assembles to other bytes at 0x0401"},
      {"MOV    A,B", "MOV    A,R5", "assembles to other bytes at 0x0402"},  // one byte longer
      {"INC    B", "INC    Q", "the assembler gave a diagnostic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const Outcome o = Disassemble(Program(), {}, {}, Misreading(c.from, c.to));
    ASSERT_EQ(0, o.status) << o.errors;
    EXPECT_EQ(1, o.fallbacks) << o.errors;
    EXPECT_NE(o.errors.find(c.why), std::string::npos) << o.errors;
    const std::string said = c.from.substr(0, c.from.find(' ')) + " " + c.from.substr(7);
    EXPECT_NE(o.source.find(">" + std::string(c.from[0] == 'I' ? "C3" : "C0") + " "),
              std::string::npos)
        << o.source;
    EXPECT_NE(o.source.find(said + "\n"), std::string::npos) << o.source;
    EXPECT_TRUE(AssembleToImage(o.source) == Program()) << o.source;
  }
}

TEST(DisRoundTrip, AnOutputThatCannotReassembleIsAFaultAndNothingIsWritten) {
  const Reassembler flipping = [](const std::string& source) {
    Reassembly r = Reassemble(source);
    r.image.Put(0x400, static_cast<std::uint8_t>(r.image.At(0x400) ^ 1));
    return r;
  };
  const Outcome o = Disassemble(Program(), {}, {}, flipping);
  EXPECT_EQ(3, o.status);
  EXPECT_TRUE(o.source.empty());
  EXPECT_NE(o.errors.find("zarndis: internal fault: the output does not reassemble"),
            std::string::npos)
      << o.errors;
  const Reassembler failing = [](const std::string&) {
    Reassembly r;
    r.problem = "the linker failed";
    return r;
  };
  EXPECT_EQ(3, Disassemble(Program(), {}, {}, failing).status);
  // Unchecked, the same output is written.
  EXPECT_EQ(0, Disassemble(Program(), {"--no-verify"}, {}, failing).status);
}

bool Has(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(DisRoundTrip, TracingInfoFilesAndLabels) {
  Image image;
  // 0x100: JMP 0x106; three bytes no trace reaches; 0x105: a table word; 0x106:
  // CALL @0x0110 outside the image; LDA @0x0105; RETS.  0x200: "HI!" then 0x00.
  const std::uint8_t code[] = {0xE0, 0x04, 0x12, 0x34, 0x56, 0x01, 0x8E,
                               0x01, 0x10, 0x8A, 0x01, 0x05, 0x0A};
  for (std::uint32_t i = 0; i < sizeof code; ++i) image.Put(0x100 + i, code[i]);
  const std::uint8_t text[] = {'H', 'I', '\'', 0x00, 0x01, 0x06};
  for (std::uint32_t i = 0; i < sizeof text; ++i) image.Put(0x200 + i, text[i]);

  const Outcome traced = Disassemble(image, {"--entry=0x100"});
  ASSERT_EQ(0, traced.status) << traced.errors;
  EXPECT_TRUE(Has(traced.source, "       JMP    L0106")) << traced.source;
  EXPECT_TRUE(Has(traced.source, "       BYTE   >12,>34,>56")) << traced.source;
  EXPECT_TRUE(Has(traced.source, "L0105  BYTE   >01")) << traced.source;
  EXPECT_TRUE(Has(traced.source, "       LDA    @L0105")) << traced.source;
  EXPECT_TRUE(Has(traced.source, "L0106  CALL   @>0110")) << traced.source;

  const std::string info =
      "text 0x200-0x203\n"
      "words >204-$205   # a pointer\n"
      "label TABLE 0x0105 the table\n"
      "label SUB 0x0110\n"
      "label L0106 0x0200\n"
      "comment 0x0106 the main line\n"
      "entry 0x0100\n";
  const Outcome told = Disassemble(image, {"-i", "img.inf", "--addresses"}, {{"img.inf", info}});
  ASSERT_EQ(0, told.status) << told.errors;
  EXPECT_TRUE(Has(told.source, "SUB    EQU    >0110")) << told.source;
  EXPECT_TRUE(Has(told.source, "* the main line")) << told.source;
  EXPECT_TRUE(Has(told.source, "* the table")) << told.source;
  EXPECT_TRUE(Has(told.source, "TABLE  BYTE   >01             0105: 01")) << told.source;
  // L0106 is given to another address: the automatic name steps aside.
  EXPECT_TRUE(Has(told.source, "       JMP    L0106A          0100: E0 04")) << told.source;
  EXPECT_TRUE(Has(told.source, "L0106A CALL   @SUB            0106: 8E 01 10")) << told.source;
  EXPECT_TRUE(Has(told.source, "       LDA    @TABLE          0109: 8A 01 05")) << told.source;
  EXPECT_TRUE(Has(told.source, "L0106  TEXT   'HI'''          0200: 48 49 27")) << told.source;
  EXPECT_TRUE(Has(told.source, "       DATA   L0106A          0204: 01 06")) << told.source;
  EXPECT_TRUE(AssembleToImage(told.source) == image);
}

}  // namespace
}  // namespace zarn::dis
