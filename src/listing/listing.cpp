// The paged listing. Each listing line is composed in a string and written whole.
#include "listing/listing.h"

#include <cstring>
#include <string>

#include "objfmt/object_format.h"
#include "services/reporting.h"
#include "services/text.h"
#include "source/diagnostic_output.h"
#include "source/expression.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/observer.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "tables/messages.h"

namespace zarn {

namespace {

constexpr std::string_view kDiagnosticMark = " *********  ";

}  // namespace

char* PutHexColumn(char* out, int value, int digits) {
  const auto v = static_cast<std::uint16_t>(value);
  out[0] = ' ';
  if (digits == 4) {
    objfmt::PutHex4(out + 1, v);
  } else {
    out[1] = ' ';
    out[2] = ' ';
    objfmt::PutHex2(out + 3, static_cast<std::uint8_t>(v));
  }
  return out + 5;
}

namespace {

char* PutBlanks(char* out, int n) {
  std::memset(out, ' ', static_cast<std::size_t>(n));
  return out + n;
}

char* PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// `text` right-aligned in `width` columns (a longer text whole).
char* PutRightAligned(char* out, std::string_view text, std::size_t width) {
  if (text.size() < width) out = PutBlanks(out, static_cast<int>(width - text.size()));
  return PutText(out, text);
}

std::string RightAligned(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

/// The statement with a diagnostic on the console: its number right-aligned in 14
/// columns, 4 blanks and every column of the line buffer.
[[gnu::noinline]] void EchoStatement(const ListingParts& as) {
  std::string echo = RightAligned(std::to_string(as.line.lineNumber), 14);
  echo += "    ";
  echo.append(as.scan.lineBuffer + 1, kLineWidth);
  echo += '\n';
  as.out.host.ConsoleWrite(echo);
}

/// Prefix and number (5), two columns of 5, mark and blank, the source, line end.
/// The 17 columns before the source start blank; each kind fills in its fields.
void ComposeLine(const ListingParts& as, bool withSource, LineColumns kind,
                 const ExprResult& value) {
  constexpr int kSourceColumn = 17;
  char line[kSourceColumn + kLineWidth + 1];
  std::memset(line, ' ', kSourceColumn);
  if (withSource) {
    line[0] = as.line.linePrefix;
    PutDecimal4(line + 1, as.line.lineNumber);
  }
  const int location = as.loc.locationCounter;
  switch (kind) {
    case LineColumns::kLocation:
      PutHexColumn(line + 5, location, 4);
      break;
    case LineColumns::kWord:
      PutHexColumn(line + 5, location, 4);
      PutHexColumn(line + 10, value.value, 4);
      line[15] = RelocationMark(as.loc, value);
      break;
    case LineColumns::kByte:
      PutHexColumn(line + 5, location, 4);
      PutHexColumn(line + 10, value.value, 2);
      break;
    case LineColumns::kValue:
      PutHexColumn(line + 10, value.value, 4);
      line[15] = RelocationMark(as.loc, value);
      break;
    case LineColumns::kBlank:
      break;
  }

  char* p = line + kSourceColumn;
  if (withSource) {
    const int last = LineTextLength(as.scan);
    std::memcpy(p, as.scan.lineBuffer + 1, static_cast<std::size_t>(last));
    p += last;
  }
  *p++ = '\n';
  as.listing.file->Write(std::string_view(line, static_cast<std::size_t>(p - line)));
}

}  // namespace

void WriteListingLine(Listing& listing, std::string_view text) {
  if (!Composed(listing)) return;
  listing.file->Write(text);
  listing.file->EndLine();
}

Listing::Listing() { std::memset(pageTitle, ' ', sizeof pageTitle); }

void ReadRunClock(Host& host, ModuleState& module) {
  const std::tm t = host.Now();
  const auto date = objfmt::RunDateText(t);
  const auto time = objfmt::RunTimeText(t);
  std::memcpy(module.runDate, date.data(), sizeof module.runDate);
  std::memcpy(module.runTime, time.data(), sizeof module.runTime);
}

char RelocationMark(const LocationState& loc, const ExprResult& value) {
  if (value.reloc != RelocKind::kRelocatable) return ' ';
  const SectionRecord* section = FindSectionById(loc, value.base);
  return SectionMark(section);
}

char SectionMark(const SectionRecord* section) {
  if (section == nullptr || section->kind == SectionKind::kProgram) return '\'';
  return section->kind == SectionKind::kData ? '"' : '+';
}

namespace {

/// Takes the line on the page (a new page first when this one is full), echoes a
/// faulty statement on the console and composes the line when the listing is read.
[[gnu::noinline]] void PlaceLine(const ListingParts& as, bool withSource, LineColumns kind,
                                 const ExprResult& value) {
  Listing& ls = as.listing;
  if (ls.pageLineCount >= kPageLength) NewPage(ls, as.module);
  ++ls.pageLineCount;
  if (withSource && as.diag.diagnosticCount > 0 && as.out.report.form == DiagnosticForm::kConsole) {
    EchoStatement(as);
  }
  if (Composed(ls)) ComposeLine(as, withSource, kind, value);
}

/// The watcher's view of a listed line: the bytes or the location it shows.
[[gnu::noinline]] void TellListed(const ListingParts& as, LineColumns kind,
                                  const ExprResult& value) {
  const std::uint16_t location = as.loc.locationCounter;
  const auto v = static_cast<std::uint16_t>(value.value);
  switch (kind) {
    case LineColumns::kLocation:
      as.observer->BytesListed(as.out.view, location, 0, 0);
      break;
    case LineColumns::kWord:
      as.observer->BytesListed(as.out.view, location, 2, v);
      break;
    case LineColumns::kByte:
      as.observer->BytesListed(as.out.view, location, 1, v & 0xFF);
      break;
    case LineColumns::kValue:
    case LineColumns::kBlank:
      break;
  }
}

}  // namespace

void ListLine(const ListingParts& as, bool withSource, LineColumns kind, const ExprResult& value) {
  if (as.observer != nullptr) TellListed(as, kind, value);
  // A line nobody reads that echoes nothing on the console leaves no trace.
  if (!Composed(as.listing) && !(withSource && as.diag.diagnosticCount > 0)) return;
  PlaceLine(as, withSource, kind, value);
}

void NewPage(Listing& ls, const ModuleState& module) {
  const bool first = ls.pageNumber == 0;
  ls.pageNumber = (ls.pageNumber + 1) & 0xFFFF;
  ls.pageLineCount = 3;
  if (!Composed(ls)) return;
  // A form feed, the name, the banner, time and date; the title and the page number;
  // a blank line.
  const std::string_view name = View(module.moduleName);
  static_assert(std::tuple_size_v<Name8> == objfmt::kModuleNameWidth);
  char header[1 + objfmt::kModuleNameWidth + 4 + kBanner.size() + 12 + 10 + 1 +
              sizeof ls.pageTitle + 20 + 4 + 2];
  char* p = header;
  if (!first) *p++ = '\f';
  p = PutText(p, name);
  p = PutBlanks(p, 4);
  p = PutText(p, kBanner);
  p = PutRightAligned(p, std::string_view(module.runTime, 8), 12);
  p = PutRightAligned(p, std::string_view(module.runDate, 8), 10);
  *p++ = '\n';
  p = PutText(p, std::string_view(ls.pageTitle, sizeof ls.pageTitle));
  p = PutRightAligned(p, "PAGE ", 20);
  p = PutDecimal4(p, ls.pageNumber);
  *p++ = '\n';
  *p++ = '\n';
  ls.file->Write(std::string_view(header, static_cast<std::size_t>(p - header)));
}

void ListDiagnostics(const ListingParts& as) {
  Listing& ls = as.listing;
  Diagnostics& diag = as.diag;
  for (int i = 0; i < diag.diagnosticCount; ++i) {
    const DiagnosticCode code = diag.diagnosticList[i];
    // One record for every form that reports beside the listing.
    const bool recorded = as.observer != nullptr || as.out.report.form != DiagnosticForm::kConsole;
    DiagnosticRecord record;
    if (recorded) record = StatementRecord(as.out, code, diag.marks[i]);
    if (as.observer != nullptr) as.observer->DiagnosticListed(as.out.view, record);
    if (ls.pageLineCount >= kPageLength) NewPage(ls, as.module);
    if (IsWarning(code)) {
      ++ls.warningCount;
    } else {
      ++ls.errorCount;
      ++ls.runErrorCount;
    }
    std::string line(kDiagnosticMark);
    line += MessageText(code);
    line += '\n';
    if (Composed(ls)) ls.file->Write(line);
    if (as.out.report.form == DiagnosticForm::kConsole) {
      as.out.host.ConsoleWrite(line);
    } else {
      EmitDiagnostic(as.out.host, as.out.report, as.out.log, std::move(record));
    }
    ++ls.pageLineCount;
  }
  diag.diagnosticCount = 0;
  if (ls.lastErrorLine > 0) {
    if (ls.pageLineCount >= kPageLength) NewPage(ls, as.module);
    std::string line = "LAST ERROR AT ";
    line += ls.lastErrorPrefix;
    AppendDecimal4(line, ls.lastErrorLine);
    WriteListingLine(as.listing, line);
    ++ls.pageLineCount;
  }
  ls.lastErrorLine = as.line.lineNumber;
  ls.lastErrorPrefix = as.line.linePrefix;
}

}  // namespace zarn
