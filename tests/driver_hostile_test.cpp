// Hostile inputs on the memory host: odd bytes and line ends, huge lines, files that
// are no regular files, broken libraries, endless macros, counts past the address
// space, outputs that cannot be written or would overwrite an input. Each has one
// defined result: its diagnostic or a one-line message naming the file, an exit
// status that is never 0 when an output is missing, and no output under its name
// unless it is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

const std::string kBannerLines = std::string(kBanner) + "\n\n";
const std::string kOldListing = "listing of an earlier run\n";
const std::string kOldObject = "object of an earlier run\n";

/// Which outputs the run puts under their names; the others keep an earlier run's.
enum class Outputs { kBoth, kNone, kObjectOnly };

struct Case {
  const char* what;
  std::string source;
  std::function<void(MemoryHost&)> prepare;  // more files and failures
  std::vector<std::string> args;
  int status;
  std::string console;  // a text the console must hold ("" = nothing asked)
  std::string listed;   // a text the listing must hold ("" = nothing asked)
  Outputs outputs;
};

template <std::size_t N>
std::string WithNuls(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::vector<Case> Cases() {
  auto none = [](MemoryHost&) {};
  const std::vector<std::string> plain = {"T;"};
  return {
      {"a line of 1 MB without a line end", " NOP\n*" + std::string(1 << 20, 'x'), none, plain,
       kExitOk, "", "*" + std::string(20, 'x'), Outputs::kBoth},
      {"NUL bytes and bytes above 127",
       WithNuls(" TEXT '\xE9\x80'\n* \0\xFF comment\n BYTE 1\0\n END\n"), none, plain, kExitErrors,
       "SYNTAX ERROR", "   E9", Outputs::kBoth},
      {"a lone CR is no line end", " NOP\r END\r NOP\n", none, plain, kExitErrors, "BLANK MISSING",
       " NOP\r END\r NOP", Outputs::kBoth},
      {"an empty source", "", none, plain, kExitOk, "", "", Outputs::kBoth},
      {"a COPY file that is a directory, a FIFO or a device",
       " COPY DIR\n COPY FIFO\n COPY /dev/zero\n NOP\n END\n",
       [](MemoryHost& h) {
         h.notRegular = {"DIR", "FIFO", "/dev/zero"};
       },
       plain, kExitErrors, "COPY FILE OPEN ERROR", " COPY /dev/zero", Outputs::kBoth},
      {"the source as its own COPY file", " NOP\n COPY T.ASM\n END\n", none, plain, kExitErrors,
       "RECURSIVE COPY", "", Outputs::kBoth},
      // Copied into itself at every level, five times per level, it would open 5^10 files.
      {"a COPY file that copies itself five times", " COPY A.ASM\n COPY B.ASM\n END\n",
       [](MemoryHost& h) {
         h.files["A.ASM"] =
             " NOP\n COPY A.ASM\n COPY A.ASM\n COPY A.ASM\n COPY A.ASM\n COPY a.asm\n";
         h.files["B.ASM"] = " COPY C.ASM\n";
         h.files["C.ASM"] = " COPY B.ASM\n NOP\n";
       },
       plain, kExitErrors, "RECURSIVE COPY", "0006 ERRORS", Outputs::kBoth},
      {"a library directory naming missing and unreadable members",
       " MLIB 'LIB/P'\n GONE\n LOCKED\n END\n",
       [](MemoryHost& h) {
         h.files["LIB/PMLIST"] = "GONE\nLOCKED\n";
         h.notRegular = {"LIB/PLOCKED"};
       },
       plain, kExitErrors, "INVALID OPCODE", " LOCKED", Outputs::kBoth},
      {"a macro that calls itself without end", "LOOP $MACRO\n LOOP\n $END\n LOOP\n END\n", none,
       plain, kExitErrors, "LEVEL EXCEEDED", "", Outputs::kBoth},
      {"BSS and data past the address space",
       " BSS >FFFF\n BSS >FFFF\n DORG >FFFF\n DATA 1,2,3\n END\n", none, plain, kExitErrors,
       "INVALID EXPRESSION", " DATA 1,2,3", Outputs::kBoth},
      {"a listing that cannot be created", " NOP\n END\n",
       [](MemoryHost& h) { h.unwritable["T.LST"] = true; }, plain, kExitFailure,
       "Unable to create T.LST", "", Outputs::kNone},
      {"a listing that cannot be written (a full disk)", " NOP\n END\n",
       [](MemoryHost& h) { h.unclosable["T.LST"] = true; }, plain, kExitFailure,
       "Unable to write T.LST", "", Outputs::kObjectOnly},
      {"the listing named like the source",
       " NOP\n END\n",
       none,
       {"T,T.ASM,T"},
       kExitFailure,
       "Unable to write T.ASM: the same file as the source T.ASM",
       "",
       Outputs::kNone},
      {"the object named like the source, ignoring case",
       " NOP\n END\n",
       none,
       {"T,,t.asm"},
       kExitFailure,
       "Unable to write T.ASM: the same file as the source T.ASM",
       "",
       Outputs::kNone},
      {"the listing and the object on one file",
       " NOP\n END\n",
       none,
       {"T,OUT,OUT.LST"},
       kExitFailure,
       "Unable to write OUT.LST: the same file as the listing OUT.LST",
       "",
       Outputs::kNone},
      {"an output named like a COPY file", " COPY T.LST\n END\n", none, plain, kExitFailure,
       "Unable to write T.LST: the same file as the COPY file T.LST", "", Outputs::kNone},
      // The scratch files are left at the end of every run, over whatever has their name.
      {"the object named like a scratch file",
       " NOP\n END\n",
       none,
       {"T,,$TEMP.DAT"},
       kExitFailure,
       "Unable to write $TEMP.DAT: the same file as the object $TEMP.DAT",
       "",
       Outputs::kNone},
      {"a COPY file named like a scratch file", " COPY $NLIB.DAT\n END\n",
       [](MemoryHost& h) { h.files["$NLIB.DAT"] = " NOP\n"; }, plain, kExitFailure,
       "Unable to write $NLIB.DAT: the same file as the COPY file $NLIB.DAT", "", Outputs::kNone},
      {"standard output on a full disk", " NOP\n END\n",
       [](MemoryHost& h) { h.consoleBroken = true; }, plain, kExitFailure, "", "", Outputs::kBoth},
  };
}

TEST(HostileInput, EveryCaseHasItsDefinedResult) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    MemoryHost host = MakeHost();
    host.files["T.ASM"] = c.source;
    host.files["T.LST"] = kOldListing;
    host.files["T.MPO"] = kOldObject;
    c.prepare(host);
    RunResult r = Assemble(host, c.args);
    EXPECT_EQ(r.status, c.status);
    // The source is never touched.
    EXPECT_EQ(host.files["T.ASM"], c.source);
    if (host.consoleBroken) {
      EXPECT_EQ(r.console, "");
      EXPECT_EQ(host.errors, "Unable to write the console output\n");
    } else {
      EXPECT_EQ(r.console.substr(0, kBannerLines.size()), kBannerLines);
      if (!c.console.empty()) {
        EXPECT_NE(r.console.find(c.console), std::string::npos) << r.console;
      }
      // A one-line message or a listed diagnostic per fault: no screenful.
      EXPECT_LT(r.console.size(), 4096u);
    }
    const std::string& listing = host.files["T.LST"];
    const std::string& object = host.files["T.MPO"];
    // A complete object ends with its end record.
    if (c.outputs != Outputs::kNone && !c.source.empty()) {
      EXPECT_NE(object.find("\n:"), std::string::npos) << object;
    }
    if (c.outputs == Outputs::kNone) {
      EXPECT_EQ(object, kOldObject);
    }
    if (c.outputs != Outputs::kBoth) {
      EXPECT_EQ(listing, kOldListing);
    } else {
      EXPECT_NE(listing, kOldListing);
      // Memory and output are bounded by the input: a long line is cut in the listing.
      EXPECT_LT(listing.size(), 64 * 1024u);
      if (!c.listed.empty()) {
        EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
      }
    }
  }
}

// A source named like a scratch file would be replaced by it at the end of the run.
TEST(HostileInput, SourceNamedLikeAScratchFileIsRefused) {
  for (const char* name : {"$TEMP.DAT", "$NLIB.DAT"}) {
    SCOPED_TRACE(name);
    const std::string source = " NOP\n END\n";
    MemoryHost host = MakeHost();
    host.files[name] = source;
    RunResult r = Assemble(host, {std::string(name) + ";"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(
        r.console.find("Unable to write " + std::string(name) + ": the same file as the source"),
        std::string::npos)
        << r.console;
    EXPECT_EQ(host.files[name], source);
    EXPECT_EQ(host.files.size(), 1u);
  }
}

TEST(HostileInput, ARunsOwnExpansionLimitsReachTheMacroCalls) {
  // Three levels of nesting, and three expansions for the one call from the source.
  const std::string source =
      "ONE $MACRO\n NOP\n $END\nTWO $MACRO\n ONE\n $END\nTRE $MACRO\n TWO\n $END\n"
      " TRE\n END\n";
  struct {
    ExpansionLimits limits;
    int status;
  } const cases[] = {
      {{}, kExitOk},
      {{.depth = 3, .perCall = 3}, kExitOk},
      {{.depth = 2, .perCall = 100}, kExitErrors},
      {{.depth = 100, .perCall = 2}, kExitErrors},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limits.depth << " levels, " << c.limits.perCall);
    MemoryHost host = MakeHost();
    host.files["T.ASM"] = source;
    EXPECT_EQ(RunAssembler({"T;"}, host, c.limits), c.status);
    const bool refused = host.files["T.LST"].find("$IF LEVEL EXCEEDED") != std::string::npos;
    EXPECT_EQ(refused, c.status == kExitErrors);
  }
}

/// Seconds of one in-process run of `source`.
double SecondsToAssemble(const std::string& source) {
  MemoryHost host = MakeHost();
  host.files["T.ASM"] = source;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Assemble(host, {"T,,"}).status, kExitOk);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Symbols(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += 'S';
    text += std::to_string(i);
    text += " BYTE 1\n";
  }
  return text + " END\n";
}

std::string Macros(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += 'M';
    text += std::to_string(i);
    text += " $MACRO\n BYTE 1\n $END\n";
  }
  for (int i = 0; i < n; i += 97) {
    text += " M";
    text += std::to_string(i);
    text += '\n';
  }
  return text + " END\n";
}

TEST(HostileInput, TimePerSymbolAndPerMacroStaysFlat) {
  // Four times the names may take a little more than four times as long, never
  // sixteen: a quarter of the size is timed as the reference.
  struct Size {
    const char* what;
    std::function<std::string(int)> source;
    int full;
  };
  for (const Size& s : {Size{"symbols", Symbols, 100000}, Size{"macros", Macros, 50000}}) {
    SCOPED_TRACE(s.what);
    const std::string small = s.source(s.full / 4);
    const std::string large = s.source(s.full);
    // A busy machine can stretch one run: the best of up to three runs of each is
    // compared, so only a cost that grows with the size fails.
    double quarter = SecondsToAssemble(small);
    double full = SecondsToAssemble(large);
    for (int retry = 0; retry < 2 && full >= 8 * quarter + 0.05; ++retry) {
      quarter = std::min(quarter, SecondsToAssemble(small));
      full = std::min(full, SecondsToAssemble(large));
    }
    EXPECT_LT(full, 8 * quarter + 0.05) << quarter << " s for a quarter, " << full << " s";
  }
}

}  // namespace
}  // namespace zarn::test
