// Runs pass 1 alone over a source held in a string, on a memory host, and gives
// read access to the symbols and sections it leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver/assembly.h"
#include "pass1/pass_one.h"
#include "source/source_stack.h"
#include "support/harness.h"
#include "tables/mnemonics.h"

namespace zarn::test {

struct Pass1Run {
  MemoryHost host = MakeHost();
  Assembly as{host};

  /// Pass 1 over `source` (as T.ASM); `files` are further inputs such as COPY files.
  void RunPass1(const std::string& source, const std::map<std::string, std::string>& files = {}) {
    host.files["T.ASM"] = source;
    for (const auto& [name, text] : files) host.files[name] = text;
    as.names = {"T.ASM", "T.LST", "T.MPO"};
    ASSERT_TRUE(OpenMainSource(as, "T.ASM", NulName::kNullDevice));
    ASSERT_TRUE(StartAssembly(as));
    PassOne(as);
  }

  /// The symbol table entry of `name`, or nullptr (the R n / P n template is not found).
  const SymbolEntry* Symbol(const std::string& name) const {
    const Name6 key = MakeName6(name);
    for (SymbolEntry* s = as.symbols.heads[HashName(key)]; s != nullptr; s = s->link) {
      if (s->name == key) return s;
    }
    return nullptr;
  }

  const SectionRecord* Section(SectionKind kind, const std::string& name = "") const {
    for (const auto& s : as.loc.sectionList) {
      if (s->kind == kind && (kind != SectionKind::kCommon || s->name == MakeName6(name))) {
        return s.get();
      }
    }
    return nullptr;
  }

  /// A defined label: its value and the section it is relative to (nullptr: absolute).
  ::testing::AssertionResult IsLabel(const std::string& name, int value,
                                     const SectionRecord* section) const {
    const SymbolEntry* s = Symbol(name);
    if (s == nullptr) return ::testing::AssertionFailure() << name << " is not in the table";
    if (s->kind != SymbolKind::kDefined) {
      return ::testing::AssertionFailure() << name << " has kind " << int(s->kind);
    }
    if (s->value != value) {
      return ::testing::AssertionFailure()
             << name << " has value " << s->value << ", not " << value;
    }
    if (section == nullptr && !s->isAbsolute) {
      return ::testing::AssertionFailure() << name << " is not absolute";
    }
    // A relocatable symbol without a section is relative to the program section.
    const SectionRecord* own = s->section != nullptr ? s->section : Section(SectionKind::kProgram);
    if (section != nullptr && (s->isAbsolute || own != section)) {
      return ::testing::AssertionFailure() << name << " is not relative to the expected section";
    }
    return ::testing::AssertionSuccess();
  }
};

}  // namespace zarn::test
