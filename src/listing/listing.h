// The paged listing: headers, statement lines by LineColumns, diagnostic lines (also on
// the console) and the last-error chain.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"
#include "source/diagnostic_output.h"
#include "source/diagnostics.h"

namespace zarn {

class AssemblyObserver;
struct ExprResult;
struct LineNumbering;
struct LocationState;
struct ModuleState;
struct Scanner;
struct SectionRecord;

/// Lines on a listing page, the 3 header lines included.
inline constexpr int kPageLength = 60;

struct Listing {
  std::unique_ptr<OutputFile> file;
  int pageNumber = 0;
  int pageLineCount = 100;
  char pageTitle[50];
  int errorCount = 0;
  int warningCount = 0;
  int lastErrorLine = 0;
  char lastErrorPrefix = ' ';
  int runErrorCount = 0;  // errors listed in the whole run (exit status)
  Listing();
};

/// Module start: a blank page title, a new page at the first line, no errors or
/// warnings counted. Kept: the page number (counted over the pass) and the run's
/// error count.
inline void StartModule(Listing& ls) {
  std::memset(ls.pageTitle, ' ', sizeof ls.pageTitle);
  ls.pageLineCount = 100;
  ls.lastErrorLine = 0;
  ls.errorCount = 0;
  ls.warningCount = 0;
}

/// True when listing lines are composed: a listing file that is not the null device.
inline bool Composed(const Listing& ls) { return ls.file && !ls.file->IsNull(); }

/// Fills runDate and runTime from the host clock.
void ReadRunClock(Host& host, ModuleState& module);

/// What the location and object columns (6 to 17) of a listing line show.
enum class LineColumns : std::uint8_t {
  kBlank,     // nothing
  kLocation,  // the location alone
  kWord,      // the location and a 16-bit word with its relocation mark
  kByte,      // the location and a byte
  kValue,     // a 16-bit value with its relocation mark, without a location (EQU)
};

/// What listing a statement touches: the listing; the statement's line, numbering,
/// location and module (the page header); its diagnostics and where they go besides
/// the listing (the console echo, the other forms); the watcher. Built from any run
/// that holds these parts.
struct ListingParts {
  template <class Run>
  ListingParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : listing(run.listing),
        scan(run.scan),
        line(run.line),
        loc(run.loc),
        module(run.module),
        diag(run.diag),
        out(run),
        observer(run.observer) {}

  Listing& listing;
  const Scanner& scan;
  const LineNumbering& line;
  const LocationState& loc;
  const ModuleState& module;
  Diagnostics& diag;
  DiagnosticOutput out;
  AssemblyObserver* const& observer;  // null on the command line
};

/// Lists the statement in hand (`withSource`) or a line of its bytes, with the
/// columns `kind` of `value`; echoes a faulty statement on the console.
void ListLine(const ListingParts& as, bool withSource, LineColumns kind, const ExprResult& value);

/// True when the statement in hand leaves nothing to list: the listing goes to the null
/// device (or nowhere) and the statement has no diagnostic to echo. Such a listing
/// keeps no page count either: nothing would ever show it.
inline bool NothingToList(const Listing& ls, const Diagnostics& diag) {
  return !Composed(ls) && diag.diagnosticCount == 0;
}
/// Lists the statement's diagnostics (and reports them in the run's form), then the
/// LAST ERROR line; the list is emptied.
void ListDiagnostics(const ListingParts& as);

/// Starts a page: the header of `module`'s name, banner, time, date, title and number.
void NewPage(Listing& ls, const ModuleState& module);
/// Stores a blank and a 4-character field holding the last `digits` (2 or 4)
/// hexadecimal digits of the 16-bit value, right-aligned, blank-filled; returns the
/// end of the 5 characters.
char* PutHexColumn(char* out, int value, int digits);

/// Writes `text` and a line end to the listing file (no page accounting).
void WriteListingLine(Listing& listing, std::string_view text);

/// The relocation mark of a section-relative value: ' for the program section
/// (also for nullptr), " for the data section, + for a common section.
char SectionMark(const SectionRecord* section);

/// The mark shown after a listed word: blank unless the value is section-relative.
char RelocationMark(const LocationState& loc, const ExprResult& value);

}  // namespace zarn
