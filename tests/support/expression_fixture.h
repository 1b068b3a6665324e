// An assembly with a program and a data section, symbols entered by hand and the
// evaluator run on one operand at a time, for the expression tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/assembly.h"
#include "host/memory_host.h"
#include "source/expression.h"
#include "support/fixtures.h"

namespace zarn::test {

class ExpressionFixture : public ::testing::Test {
 protected:
  ExpressionFixture() : as(host) {
    InitSymbolTable(as.symbols);
    program = test::AddSection(as, SectionKind::kProgram);
    data = test::AddSection(as, SectionKind::kData);
  }

  SymbolEntry* Symbol(const std::string& name) {
    SymbolEntry* e = NewSymbol(as.symbols, MakeName6(name));
    InsertSymbol(as.symbols, as.diag, e);
    return e;
  }

  /// A label of `section` (relocatable; absolute when `section` is null).
  SymbolEntry* Label(const std::string& name, SectionRecord* section, std::uint16_t value) {
    SymbolEntry* e = Symbol(name);
    e->kind = SymbolKind::kDefined;
    e->isUnsigned = true;
    e->isAbsolute = false;
    e->section = section;
    e->value = value;
    e->defMark = true;
    return e;
  }

  SymbolEntry* Absolute(const std::string& name, std::uint16_t value, bool isUnsigned) {
    SymbolEntry* e = Symbol(name);
    e->kind = SymbolKind::kDefined;
    e->isUnsigned = isUnsigned;
    e->isAbsolute = true;
    e->value = value;
    e->defMark = true;
    return e;
  }

  void External(const std::string& name, std::uint16_t number) {
    SymbolEntry* e = Symbol(name);
    e->kind = SymbolKind::kExternal;
    e->externalNumber = number;
  }

  /// Pass 2 records diagnostics, pass 1 is silent.
  void Pass(int pass) {
    as.pass = pass;
    as.diag.recordingOn = pass == 2;
  }

  /// Evaluates the operand `text` (scanner on its first token, as callers leave it),
  /// from a seed whose fields show when the evaluator fails to set them.
  ExprResult Eval(const std::string& text) {
    ExprResult seed;
    seed.value = 12345;
    seed.known = false;
    return test::EvaluateOperand(as, text, seed);
  }

  std::vector<int> Codes() const { return test::RecordedCodes(as.diag); }

  MemoryHost host;
  Assembly as;
  SectionRecord* program = nullptr;  // id 2
  SectionRecord* data = nullptr;     // id 3
};

}  // namespace zarn::test
