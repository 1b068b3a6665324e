// The driver on the memory host: which files a run that stops early creates, in the
// order the outputs are created (object file, $TEMP.DAT, listing file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/driver.h"
#include "host/memory_host.h"
#include "support/harness.h"

namespace zarn::test {
namespace {

const std::string kBannerLines = std::string(kBanner) + "\n\n";
const std::string kOldScratch = "left by an earlier run\n";

TEST(OutputCreation, AnOutputThatCannotBeCreatedStopsTheCreationsAfterIt) {
  struct Case {
    const char* unwritable;
    const char* console;
    bool objectThere;
    bool tempReplaced;  // $TEMP.DAT emptied by this run
  };
  const Case cases[] = {
      {"PROG.MPO", "Unable to create PROG.MPO\n", false, false},
      // The object created before it is not kept: an empty object is no result.
      {"PROG.LST", "Unable to create PROG.LST\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unwritable);
    MemoryHost host = MakeHost();
    host.files["PROG.ASM"] = " NOP\n END\n";
    host.files["$TEMP.DAT"] = kOldScratch;
    host.unwritable[c.unwritable] = true;
    RunResult r = Assemble(host, {"PROG;"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(SameText(kBannerLines + c.console, r.console));
    EXPECT_EQ(host.files.count("PROG.MPO"), c.objectThere ? 1u : 0u);
    EXPECT_EQ(host.files.count("PROG.LST"), 0u);
    EXPECT_EQ(host.files.count("$NLIB.DAT"), 0u);
    EXPECT_EQ(host.files["$TEMP.DAT"], c.tempReplaced ? "" : kOldScratch);
  }
}

}  // namespace
}  // namespace zarn::test
