// A listing sent to the null device is not composed, yet everything else a run
// produces (console echo and diagnostics, standard error, the object, the scratch
// files, the exit status) is the same as when the listing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory_host.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

/// Two modules: errors and warnings on many pages, inside macro expansions and a COPY
/// file, undefined symbols and a cross reference (several pages each).
std::string FaultySource() {
  std::string text =
      "       IDT  'NULLST'\n"
      "       OPTION XREF\n"
      "STEP   $MACRO P\n"
      "       BYTE :P:\n"
      "       MOV  %:P:,A\n"
      "       $END\n"
      "BAD    $MACRO\n"
      "       MOV  %300,A\n"
      "       $END\n"
      "       COPY NCOPY.ASM\n";
  for (int i = 0; i < 150; ++i) {
    const std::string number = std::to_string(i);
    if (i % 10 == 3) {
      text += "       BAD\n";
    } else if (i % 7 == 2) {
      text.append("L").append(number).append("   JMP  NOWHR\n");
    } else if (i % 13 == 5) {
      text += "       BYTE 300\n";
    } else {
      text.append("L").append(number).append("   STEP ").append(number).append("\n");
    }
  }
  text +=
      "       END\n"
      "       IDT  'SECOND'\n"
      "       NOP\n"
      "       ADD  B,A,X\n"
      "       END\n";
  return text;
}

MemoryHost FaultyHost() {
  MemoryHost host = MakeHost();
  host.files["T.ASM"] = FaultySource();
  host.files["NCOPY.ASM"] = "SIZE   EQU  16\n       BYTE SIZE,2\n       DATA NOWHR2\n";
  return host;
}

TEST(NullListing, EveryOtherOutputIsThatOfAWrittenListing) {
  struct Case {
    const char* what;
    std::vector<std::string> listed;    // writes T.LST
    std::vector<std::string> unlisted;  // the same without a listing (option mode: none
                                        // named; the dialogue: ",," gives NUL)
  };
  const Case cases[] = {
      {"dialogue", {"T;"}, {"T,,T"}},
      {"options, diagnostics on standard error",
       {"-o", "T.MPO", "-l", "T.LST", "T.ASM"},
       {"-o", "T.MPO", "T.ASM"}},
      {"options, diagnostics on the console",
       {"--diagnostics=console", "-o", "T.MPO", "-l", "T.LST", "T.ASM"},
       {"--diagnostics=console", "-o", "T.MPO", "T.ASM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost listed = FaultyHost();
    RunResult withListing = Assemble(listed, c.listed);
    MemoryHost unlisted = FaultyHost();
    RunResult withoutListing = Assemble(unlisted, c.unlisted);

    // The source does what it is here for: errors, pages, expansions.
    const std::string& listing = listed.files["T.LST"];
    EXPECT_EQ(withListing.status, 1);
    EXPECT_NE(listing.find("PAGE 0005"), std::string::npos);
    EXPECT_NE(listing.find("LAST ERROR AT"), std::string::npos);
    EXPECT_NE(listing.find(" 0001 "), std::string::npos);
    EXPECT_NE(listed.console.find("EXPRESSION OUT OF BOUNDS") == std::string::npos,
              listed.errors.find("EXPRESSION OUT OF BOUNDS") == std::string::npos);

    EXPECT_EQ(withoutListing.status, withListing.status);
    EXPECT_TRUE(SameText(withListing.console, withoutListing.console)) << "console";
    EXPECT_TRUE(SameText(listed.errors, unlisted.errors)) << "standard error";
    listed.files.erase("T.LST");
    EXPECT_EQ(unlisted.files.size(), listed.files.size()) << "a different set of files";
    for (const auto& [name, content] : listed.files) {
      SCOPED_TRACE("file " + name);
      ASSERT_TRUE(unlisted.files.count(name));
      EXPECT_TRUE(SameText(content, unlisted.files[name]));
    }
  }
}

}  // namespace
}  // namespace zarn::test
