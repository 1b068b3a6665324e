// The paged listing. Each listing line is composed in a string and written whole.
#include "listing/listing.h"

#include <cstring>
#include <string>

#include "driver/assembly.h"
#include "objfmt/object_format.h"
#include "pass1/sections.h"
#include "source/expression.h"
#include "source/reporting.h"
#include "source/source_stack.h"
#include "tables/messages.h"

namespace zarn {

namespace {

constexpr std::string_view kBanner = "ZARN FAMILY MACRO ASSEMBLER  PC3.1 88.005";
constexpr std::string_view kDiagnosticMark = " *********  ";
constexpr int kPageLength = 60;

}  // namespace

void AppendDecimal4(std::string& out, int n) {
  n %= 10000;
  if (n < 0) n += 10000;
  const char digits[4] = {static_cast<char>('0' + n / 1000), static_cast<char>('0' + n / 100 % 10),
                          static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  out.append(digits, 4);
}

namespace {

void AppendHexColumn(std::string& out, int value, int digits) {
  constexpr char kHex[] = "0123456789ABCDEF";
  char field[4] = {' ', ' ', ' ', ' '};
  unsigned v = static_cast<std::uint16_t>(value);
  for (int i = 0; i < digits && i < 4; ++i, v >>= 4) field[3 - i] = kHex[v & 0xF];
  out += ' ';
  out.append(field, 4);
}

std::string RightAligned(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace

void WriteListingLine(Assembly& as, std::string_view text) {
  if (!as.listing.file) return;
  as.listing.file->write(text);
  as.listing.file->endLine();
}

Listing::Listing() {
  std::memset(PageTitle, ' ', sizeof PageTitle);
  std::memcpy(RunDate, "00-00-00", sizeof RunDate);
  std::memcpy(RunTime, "00:00:00", sizeof RunTime);
}

void ReadRunClock(Assembly& as) {
  const std::tm t = as.host.now();
  const auto date = objfmt::RunDateText(t);
  const auto time = objfmt::RunTimeText(t);
  std::memcpy(as.listing.RunDate, date.data(), sizeof as.listing.RunDate);
  std::memcpy(as.listing.RunTime, time.data(), sizeof as.listing.RunTime);
}

char RelocationMark(Assembly& as, const ExprResult& value) {
  if (value.Reloc != kRelocatable) return ' ';
  const SectionRecord* section = FindSectionById(as.loc, value.Base);
  return SectionMark(section);
}

char SectionMark(const SectionRecord* section) {
  if (section == nullptr || section->kind == kProgramSection) return '\'';
  return section->kind == kDataSection ? '"' : '+';
}

void ListLine(Assembly& as, bool withSource, int kind, const ExprResult& value) {
  Listing& ls = as.listing;
  if (ls.PageLineCount >= kPageLength) NewPage(as);
  ++ls.PageLineCount;

  std::string line;
  line.reserve(140);
  const char* text = as.scan.LineBuffer + 1;
  if (withSource) {
    line += ls.LinePrefix;
    AppendDecimal4(line, ls.LineNumber);
    if (as.diag.DiagnosticCount > 0 && as.report.form == DiagnosticForm::kConsole) {
      std::string echo = RightAligned(std::to_string(ls.LineNumber), 14);
      echo += "    ";
      echo.append(text, kLineWidth);
      echo += '\n';
      as.host.consoleWrite(echo);
    }
  } else {
    line.append(5, ' ');
  }

  const int location = as.loc.LocationCounter;
  switch (kind) {
    case 1:
      AppendHexColumn(line, location, 4);
      line.append(7, ' ');
      break;
    case 2:
      AppendHexColumn(line, location, 4);
      AppendHexColumn(line, value.Value, 4);
      line += RelocationMark(as, value);
      line += ' ';
      break;
    case 3:
      AppendHexColumn(line, location, 4);
      AppendHexColumn(line, value.Value, 2);
      line.append(2, ' ');
      break;
    case 4:
      line.append(5, ' ');
      AppendHexColumn(line, value.Value, 4);
      line += RelocationMark(as, value);
      line += ' ';
      break;
    default:
      line.append(12, ' ');
      break;
  }

  if (withSource) {
    int last = kLineWidth;
    while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    line.append(text, last);
  }
  WriteListingLine(as, line);
}

void NewPage(Assembly& as) {
  Listing& ls = as.listing;
  std::string header;
  if (ls.PageNumber > 0) header += '\f';
  ls.PageNumber = (ls.PageNumber + 1) & 0xFFFF;
  header += View(as.module.ModuleName);
  header += "    ";
  header += kBanner;
  header += RightAligned(std::string_view(ls.RunTime, 8), 12);
  header += RightAligned(std::string_view(ls.RunDate, 8), 10);
  header += '\n';
  header.append(ls.PageTitle, 50);
  header += RightAligned("PAGE ", 20);
  AppendDecimal4(header, ls.PageNumber);
  header += "\n\n";
  if (ls.file) ls.file->write(header);
  ls.PageLineCount = 3;
}

namespace {

/// "FILE:LINE: " of the statement in hand; a generated statement is placed at the
/// outermost macro call.
std::string StatementPlace(const Assembly& as) {
  const SourceStack& src = as.sources;
  const bool expanding = !as.macros.expansionNames.empty();
  const int slot = expanding ? as.macros.callSlot : src.StatementSlot;
  const int line = expanding ? as.macros.callLine : src.SlotLine[slot];
  return src.SlotName[slot] + ":" + std::to_string(line) + ": ";
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

void WriteGnuDiagnostic(Assembly& as, DiagnosticCode code) {
  const std::string place = StatementPlace(as);
  std::string out = place;
  out += IsWarning(code) ? "warning: " : "error: ";
  out += WithoutTrailingBlanks(MessageText(code));
  out += '\n';
  for (const Name6& name : as.macros.expansionNames) {
    out += place;
    out += "note: in expansion of macro ";
    out += WithoutTrailingBlanks(View(name));
    out += '\n';
  }
  as.host.errorWrite(out);
}

void ListDiagnostics(Assembly& as) {
  Listing& ls = as.listing;
  Diagnostics& diag = as.diag;
  for (int i = 1; i <= diag.DiagnosticCount; ++i) {
    const DiagnosticCode code = diag.DiagnosticList[i];
    if (ls.PageLineCount >= kPageLength) NewPage(as);
    if (IsWarning(code)) {
      ++ls.WarningCount;
    } else {
      ++ls.ErrorCount;
      ++ls.RunErrorCount;
    }
    std::string line(kDiagnosticMark);
    line += MessageText(code);
    line += '\n';
    if (ls.file) ls.file->write(line);
    if (as.report.form == DiagnosticForm::kConsole) {
      as.host.consoleWrite(line);
    } else {
      WriteGnuDiagnostic(as, code);
    }
    ++ls.PageLineCount;
  }
  diag.DiagnosticCount = 0;
  if (ls.LastErrorLine > 0) {
    if (ls.PageLineCount >= kPageLength) NewPage(as);
    std::string line = "LAST ERROR AT ";
    line += ls.LastErrorPrefix;
    AppendDecimal4(line, ls.LastErrorLine);
    WriteListingLine(as, line);
    ++ls.PageLineCount;
  }
  ls.LastErrorLine = ls.LineNumber;
  ls.LastErrorPrefix = ls.LinePrefix;
}

void WriteDecimal4(OutputFile& file, int n) {
  std::string out;
  AppendDecimal4(out, n);
  file.write(out);
}

void WriteHexColumn(OutputFile& file, int value, int digits) {
  std::string out;
  AppendHexColumn(out, value, digits);
  file.write(out);
}

}  // namespace zarn
