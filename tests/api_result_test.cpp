// The assembler as a library: the structured result of one assembly in memory.
#include <gtest/gtest.h>

#include "api/assembler_api.h"
#include "support/harness.h"

namespace zarn::api {
namespace {

// A macro call's generated statements carry the line of the call, so without the `generated` test
// a lookup of that line could return one of them. `file` is an index into `r.files`, and a
// negative one is ruled out before the cast, which would turn it into a huge subscript. The
// pointer returned points into `r`, so `r` must outlive it and its statements must not be moved.
const api::Statement* StatementOn(const AssemblyResult& r, const std::string& file, int line) {
  for (const Statement& s : r.statements) {
    if (!s.generated && s.file >= 0 && r.files[static_cast<std::size_t>(s.file)] == file &&
        s.line == line) {
      return &s;
    }
  }
  return nullptr;
}

// Gives the first match in the order of `r.symbols`, as a pointer into `r` with the same lifetime
// rule as StatementOn.
const Symbol* SymbolNamed(const AssemblyResult& r, const std::string& name) {
  for (const Symbol& s : r.symbols) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// The lines and columns expected here are counted from 1 in the source literals, so adding a space
// or a line to one of them shifts the numbers checked further down.
TEST(ApiResult, StatementsSymbolsMacrosAndFilesOfOneAssembly) {
  MemoryHost host = test::MakeHost();
  host.files["p.asm"] =
      "       IDT    'PROG'\n"
      "       MLIB   'LIB/M'\n"
      "       COPY   defs.asm\n"
      "START  MOV    %LIMIT,B\n"
      "       SHOW   LIMIT\n"
      "       DSEG\n"
      "TABLE  DATA   START,>1234\n"
      "       DEND\n"
      "       END\n";
  host.files["defs.asm"] = "LIMIT  EQU    >2A\n";
  // The MLIB string is joined to the macro's name with nothing between: 'LIB/M' and SHOW give
  // LIB/MSHOW. The call passes one argument for V and W, and the run must still end without a
  // diagnostic.
  host.files["LIB/MSHOW"] = "SHOW   $MACRO V,W\n       MOVD   %:V:,R4\n       $END\n";
  const AssemblyResult r = Assemble(Request{"p.asm", {"-DLEVEL=3"}, {}}, host);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(r.diagnostics.empty());
  EXPECT_EQ(r.filesRead, (std::vector<std::string>{"p.asm", "defs.asm", "LIB/MSHOW"}));
  // Nothing but the default object is asked of the host.
  EXPECT_EQ(host.files.count("p.mpo"), 1u);

  const Statement* mov = StatementOn(r, "p.asm", 4);
  ASSERT_NE(mov, nullptr);
  EXPECT_TRUE(mov->hasLocation);
  EXPECT_EQ(mov->location, 0);
  EXPECT_EQ(mov->section, "program");
  EXPECT_EQ(mov->bytes, (std::vector<std::uint8_t>{0x52, 0x2A}));
  EXPECT_EQ(mov->module, "PROG");
  const Statement* equ = StatementOn(r, "defs.asm", 1);
  ASSERT_NE(equ, nullptr);
  EXPECT_TRUE(equ->bytes.empty());
  const Statement* call = StatementOn(r, "p.asm", 5);
  ASSERT_NE(call, nullptr);
  ASSERT_EQ(call->expansion.size(), 1u);
  // `expansion` holds indexes into `r.statements`, so the size is asserted before the first one is
  // used.
  const Statement& generated = r.statements[static_cast<std::size_t>(call->expansion[0])];
  EXPECT_TRUE(generated.generated);
  EXPECT_EQ(generated.text, "       MOVD   %LIMIT,R4");
  EXPECT_EQ(generated.line, 5);
  // MOV took two bytes at location 0, so the generated MOVD starts at 2.
  EXPECT_EQ(generated.location, 2);
  EXPECT_EQ(generated.bytes, (std::vector<std::uint8_t>{0x88, 0x00, 0x2A, 0x04}));
  const Statement* data = StatementOn(r, "p.asm", 7);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->section, "data");
  // START is at 0 and gives 00 00; words are stored high byte first, so >1234 gives 12 34.
  EXPECT_EQ(data->bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x12, 0x34}));

  const Symbol* limit = SymbolNamed(r, "LIMIT");
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->kind, SymbolKind::kConstant);
  EXPECT_EQ(limit->value, 0x2A);
  EXPECT_TRUE(limit->absolute);
  EXPECT_EQ(limit->section, "absolute");
  ASSERT_TRUE(limit->hasDefinition);
  EXPECT_EQ(limit->definition.place.file, "defs.asm");
  EXPECT_EQ(limit->definition.place.line, 1);
  // The EQU that defines LIMIT is not among its references: the two are the MOV operand and the
  // expanded MOVD.
  ASSERT_EQ(limit->references.size(), 2u);
  EXPECT_EQ(limit->references[0].place.line, 4);
  EXPECT_EQ(limit->references[0].place.column, 16);
  // The end column is one past the name: LIMIT fills columns 16 to 20, after the % in 15.
  EXPECT_EQ(limit->references[0].place.endColumn, 21);
  EXPECT_FALSE(limit->references[0].generated);
  // In the generated line, placed at the name written in the call.
  EXPECT_TRUE(limit->references[1].generated);
  EXPECT_EQ(limit->references[1].place.line, 5);
  EXPECT_EQ(limit->references[1].place.column, 15);
  const Symbol* table = SymbolNamed(r, "TABLE");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->kind, SymbolKind::kLabel);
  EXPECT_EQ(table->section, "data");
  const Symbol* level = SymbolNamed(r, "LEVEL");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->kind, SymbolKind::kPredefined);
  EXPECT_EQ(level->value, 3);

  ASSERT_EQ(r.macros.size(), 1u);
  EXPECT_EQ(r.macros[0].name, "SHOW");
  EXPECT_EQ(r.macros[0].parameters, (std::vector<std::string>{"V", "W"}));
  EXPECT_EQ(r.macros[0].library, "LIB/MSHOW");
  EXPECT_EQ(r.macros[0].definition.line, 1);
  ASSERT_EQ(r.modules.size(), 1u);
  EXPECT_EQ(r.modules[0].name, "PROG");
  EXPECT_EQ(r.modules[0].firstLine, 1);
  EXPECT_EQ(r.modules[0].lastLine, 9);
}

TEST(ApiResult, DiagnosticsWithPlacesNotesAndTheCommandLinesRecords) {
  MemoryHost host = test::MakeHost();
  host.files["e.asm"] =
      "TWICE  $MACRO\n"
      "       BYTE   NOSUCH\n"
      "       $END\n"
      "       MOV    %1,\n"
      "       TWICE\n"
      "       END\n";
  const AssemblyResult r = Assemble(Request{"e.asm", {}, {}}, host);
  EXPECT_EQ(r.exitStatus, 1);
  ASSERT_EQ(r.diagnostics.size(), 2u);
  const Diagnostic& missing = r.diagnostics[0];
  EXPECT_EQ(missing.code, DiagnosticCode::kOperandMissing);
  EXPECT_TRUE(missing.hasCode);
  EXPECT_EQ(missing.severity, Severity::kError);
  EXPECT_EQ(missing.message, "OPERAND MISSING");
  EXPECT_EQ(missing.place.file, "e.asm");
  EXPECT_EQ(missing.place.line, 4);
  EXPECT_EQ(missing.sourceLine, "       MOV    %1,");
  EXPECT_EQ(missing.place.column, 18);  // past the comma
  EXPECT_TRUE(missing.notes.empty());
  const Diagnostic& undefined = r.diagnostics[1];
  EXPECT_EQ(undefined.code, DiagnosticCode::kUndefinedSymbol);
  // At the body line that names the symbol; the call is the note.
  EXPECT_EQ(undefined.place.line, 2);
  // NOSUCH is written in the macro's body, so the place stays there; in the test above the name
  // came from the call's argument and was placed in the call.
  EXPECT_EQ(undefined.place.column, 15);
  EXPECT_EQ(undefined.place.endColumn, 21);
  EXPECT_EQ(undefined.subject, "NOSUCH");
  ASSERT_EQ(undefined.notes.size(), 1u);
  EXPECT_EQ(undefined.notes.back().message, "in expansion of macro TWICE");
  EXPECT_EQ(undefined.notes.back().place.line, 5);
  EXPECT_EQ(undefined.notes.back().place.column, 8);
  // The sign is tested first, so a diagnostic without a statement fails the check instead of
  // indexing out of range.
  EXPECT_EQ(undefined.statement >= 0 &&
                r.statements[static_cast<std::size_t>(undefined.statement)].generated,
            true);
  // The command line renders the same records on standard error.
  for (const Diagnostic& d : r.diagnostics) {
    // For the first record this builds "e.asm:4:18: error: OPERAND MISSING". The word "error" is
    // fixed, so a warning added to this source would need its own wording here.
    const std::string head = d.place.file + ":" + std::to_string(d.place.line) + ":" +
                             std::to_string(d.place.column) + ": error: " + d.message;
    EXPECT_NE(host.errors.find(head), std::string::npos) << head;
  }
  // An unknown option ends with status 2 and a usage error, apart from the status 1 that faulty
  // source gives.
  const AssemblyResult bad = Assemble(Request{"e.asm", {"--frobnicate"}, {}}, host);
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_FALSE(bad.usageError.empty());
}

}  // namespace
}  // namespace zarn::api
