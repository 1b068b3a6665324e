// The directive table: for every directive code, what its statement does in pass 1
// and in pass 2, side by side. Each handler takes the narrowest parts it uses (a
// part, or a small struct of parts); the table turns the run a pass holds into
// those parts, so a pass reaches every directive through one row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "macro/macro.h"
#include "source/diagnostics.h"
#include "source/scanner.h"
#include "statements/data_directives.h"
#include "statements/file_directives.h"
#include "statements/listing_directives.h"
#include "statements/section_directives.h"
#include "statements/size_check.h"
#include "statements/symbol_directives.h"
#include "tables/mnemonics.h"

namespace zarn {

/// One directive: its code and its handler in each pass (nullptr: nothing to do).
template <class Pass1Work, class Pass2Work>
struct DirectiveRow {
  DirectiveCode code;
  Pass1Work pass1;
  Pass2Work pass2;
};
template <class Pass1Work, class Pass2Work>
DirectiveRow(DirectiveCode, Pass1Work, Pass2Work) -> DirectiveRow<Pass1Work, Pass2Work>;

namespace directive_rows {

using Code = DirectiveCode;

// In code order; 28 is no directive. TITL, LIST, UNL and PAGE do nothing in pass 1.
inline constexpr std::tuple kTable{
    DirectiveRow{Code::kAORG, OriginDirective, OriginDirective},
    DirectiveRow{Code::kRORG, OriginDirective, OriginDirective},
    DirectiveRow{Code::kDORG, OriginDirective, OriginDirective},
    DirectiveRow{Code::kBSS, ReservePass1, ReservePass2},
    DirectiveRow{Code::kBES, ReservePass1, ReservePass2},
    DirectiveRow{Code::kEVEN, EvenPass1, EvenPass2},
    DirectiveRow{Code::kPSEG, SegmentDirective, SegmentDirective},
    DirectiveRow{Code::kPEND, SectionEndPass1, SectionEndPass2},
    DirectiveRow{Code::kDSEG, SegmentDirective, SegmentDirective},
    DirectiveRow{Code::kDEND, SectionEndPass1, SectionEndPass2},
    DirectiveRow{Code::kCSEG, SegmentDirective, SegmentDirective},
    DirectiveRow{Code::kCEND, SectionEndPass1, SectionEndPass2},
    DirectiveRow{Code::kOPTION, ParseOptions, OptionPass2},
    DirectiveRow{Code::kTITL, nullptr, TitlePass2},
    DirectiveRow{Code::kIDT, IdtPass1, IdtPass2},
    DirectiveRow{Code::kLIST, nullptr, ListOnPass2},
    DirectiveRow{Code::kUNL, nullptr, ListOffPass2},
    DirectiveRow{Code::kPAGE, nullptr, PagePass2},
    DirectiveRow{Code::kEQU, EquPass1, EquPass2},
    DirectiveRow{Code::kBYTE, DataPass1, DataPass2},
    DirectiveRow{Code::kDATA, DataPass1, DataPass2},
    DirectiveRow{Code::kTEXT, TextPass1, DataPass2},
    DirectiveRow{Code::kDEF, DefPass1, DefPass2},
    DirectiveRow{Code::kREF, RefPass1, RefPass2},
    DirectiveRow{Code::kSREF, RefPass1, RefPass2},
    DirectiveRow{Code::kLOAD, LoadPass1, LoadPass2},
    DirectiveRow{Code::kEND, EndPass1, EndPass2},
    DirectiveRow{Code::kCOPY, OpenCopyFile, CopyPass2},
    DirectiveRow{static_cast<Code>(28), nullptr, nullptr},
    DirectiveRow{Code::kMLIB, MlibDirective, MlibDirective},
};

inline constexpr std::size_t kRows = std::tuple_size_v<decltype(kTable)>;

template <std::size_t... I>
constexpr bool InCodeOrder(std::index_sequence<I...>) {
  return ((static_cast<std::size_t>(std::get<I>(kTable).code) == I) && ...);
}
static_assert(kRows == static_cast<std::size_t>(Code::kMLIB) + 1,
              "one row for every directive code");
static_assert(InCodeOrder(std::make_index_sequence<kRows>{}),
              "row i of the directive table is the row of code i");

/// A handler as the pass calls it: on the pass's run and the code.
template <class Run>
using Work = void (*)(Run& run, DirectiveCode code);

template <auto Handler, class Run>
void Call(Run& run, DirectiveCode code) {
  if constexpr (std::is_invocable_v<decltype(Handler), Run&, DirectiveCode>) {
    Handler(run, code);
  } else {
    Handler(run);
  }
}

template <auto Handler, class Run>
constexpr Work<Run> WorkOf() {
  if constexpr (std::is_null_pointer_v<decltype(Handler)>) {
    return nullptr;
  } else {
    return &Call<Handler, Run>;
  }
}

template <class Run, std::size_t... I>
constexpr std::array<Work<Run>, kRows> Pass1Column(std::index_sequence<I...>) {
  return {WorkOf<std::get<I>(kTable).pass1, Run>()...};
}

template <class Run, std::size_t... I>
constexpr std::array<Work<Run>, kRows> Pass2Column(std::index_sequence<I...>) {
  return {WorkOf<std::get<I>(kTable).pass2, Run>()...};
}

template <class Run>
inline constexpr std::array<Work<Run>, kRows> kPass1 =
    Pass1Column<Run>(std::make_index_sequence<kRows>{});

template <class Run>
inline constexpr std::array<Work<Run>, kRows> kPass2 =
    Pass2Column<Run>(std::make_index_sequence<kRows>{});

}  // namespace directive_rows

/// Pass 1's work on a directive statement, scanner past the mnemonic field: the
/// blank before the operand field is stepped over whatever stands there, exactly as
/// pass 2 does. Handlers of quoted text start at currentChar; the others scan the
/// first operand token themselves.
template <class Run>
void DirectivePass1(Run& run, const MnemonicEntry& row) {
  NextToken(run.scan, run.diag);
  const std::uint16_t start = run.loc.locationCounter;
  const auto work = directive_rows::kPass1<Run>[static_cast<std::size_t>(row.code)];
  if (work) work(run, row.code);
  if (OccupiesBytes(row.code)) {
    // BES moves the counter itself, the others leave their size to the statement loop.
    const auto room =
        static_cast<std::uint16_t>(run.loc.locationCounter - start + run.loc.statementSize);
    NoteReservedSize(run.sizeCheck, run.scan, row.name, room);
  }
}

/// Pass 2's work on a directive statement, scanner past the mnemonic field.
template <class Run>
void DirectivePass2(Run& run, const MnemonicEntry& row) {
  Scanner& scan = run.scan;
  NextToken(scan, run.diag);
  run.pass2.lineKind = LineColumns::kLocation;
  if (scan.tokenKind != Token::kBlank) RecordDiagnostic(run.diag, DiagnosticCode::kBlankMissing);
  const std::uint16_t start = run.loc.locationCounter;
  const unsigned damagedBefore = run.macros.ref.damagedReferences;
  const auto work = directive_rows::kPass2<Run>[static_cast<std::size_t>(row.code)];
  if (work) work(run, row.code);
  if (OccupiesBytes(row.code)) {
    // A TEXT string longer than one statement holds is counted in full by pass 1.
    SizeLeeway leeway;
    if (row.code == DirectiveCode::kTEXT) leeway.cutAt = kTextLimit;
    leeway.fromDamagedReference = run.macros.ref.damagedReferences != damagedBefore;
    CheckEmittedSize(run.sizeCheck, scan, row.name, run.host,
                     static_cast<std::uint16_t>(run.loc.locationCounter - start), leeway);
  }
}

}  // namespace zarn
