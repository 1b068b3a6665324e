// Inputs read twice and outputs kept whole: the source and COPY files are read again
// in pass 2, so what happens to them between the passes, and which outputs a run
// that cannot finish leaves behind.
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

/// Replaces `name` with `later` from its second opening on (pass 2 reads it again).
void ChangeOnSecondRead(MemoryHost& host, const std::string& name, const std::string* later) {
  auto opened = std::make_shared<int>(0);
  host.beforeOpen = [name, later, opened](MemoryHost& h, const std::string& opening) {
    if (opening != name || ++*opened != 2) return;
    if (later == nullptr) {
      h.files.erase(name);
    } else {
      h.files[name] = *later;
    }
  };
}

TEST(SourceReadAgain, MoreModulesInPassTwoThanPassOneRecordedIsNoCrash) {
  // Pass 1 records two modules in $TEMP.DAT; pass 2 finds a third that ends its
  // program, data and common sections with no record to start it from.
  const std::string first = " NOP\n END\n NOP\n END\n";
  const std::string second = first + " PEND\n DEND\n CEND\n END\n";
  MemoryHost host = MakeHost();
  host.files["T.ASM"] = first;
  ChangeOnSecondRead(host, "T.ASM", &second);
  RunResult r = Assemble(host, {"T;"});
  // The section ends are checked like those of any module (DEND and CEND on the
  // program section are warnings).
  EXPECT_EQ(r.status, kExitOk);
  const std::string clean = "   0 Errors      0 Warnings\n";
  const std::string last = "   0 Errors      2 Warnings\n";
  ASSERT_GT(r.console.size(), last.size());
  EXPECT_EQ(r.console.substr(0, kBannerLines.size() + 2 * clean.size()),
            kBannerLines + clean + clean);
  EXPECT_EQ(r.console.substr(r.console.size() - last.size()), last);
}

TEST(SourceReadAgain, ASourceGoneBeforePassTwoFailsTheRunAndLeavesNoOutput) {
  MemoryHost host = MakeHost();
  host.files["T.ASM"] = " NOP\n END\n";
  host.files["T.LST"] = "listing of an earlier run\n";
  ChangeOnSecondRead(host, "T.ASM", nullptr);
  RunResult r = Assemble(host, {"T;"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_TRUE(SameText(kBannerLines + "Unable to read T.ASM again\n", r.console));
  EXPECT_EQ(host.files["T.LST"], "listing of an earlier run\n");
  EXPECT_EQ(host.files.count("T.MPO"), 0u);
}

}  // namespace
}  // namespace zarn::test
