// The paged listing. Each listing line is composed in a string and written whole.
#include "listing/listing.h"

#include <cstring>
#include <string>

#include "listing/listing_context.h"
#include "objfmt/object_format.h"
#include "services/text.h"
#include "source/expression.h"
#include "source/location.h"
#include "tables/messages.h"

namespace zarn {

namespace {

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

void WriteListingLine(ListingContext& as, std::string_view text) {
  if (!as.listing.file) return;
  as.listing.file->write(text);
  as.listing.file->endLine();
}

Listing::Listing() { std::memset(PageTitle, ' ', sizeof PageTitle); }

void ReadRunClock(ListingContext& as) {
  const std::tm t = as.host.now();
  const auto date = objfmt::RunDateText(t);
  const auto time = objfmt::RunTimeText(t);
  std::memcpy(as.module.RunDate, date.data(), sizeof as.module.RunDate);
  std::memcpy(as.module.RunTime, time.data(), sizeof as.module.RunTime);
}

char RelocationMark(ListingContext& as, const ExprResult& value) {
  if (value.Reloc != kRelocatable) return ' ';
  const SectionRecord* section = FindSectionById(as.loc, value.Base);
  return SectionMark(section);
}

char SectionMark(const SectionRecord* section) {
  if (section == nullptr || section->kind == kProgramSection) return '\'';
  return section->kind == kDataSection ? '"' : '+';
}

void ListLine(ListingContext& as, bool withSource, int kind, const ExprResult& value) {
  Listing& ls = as.listing;
  if (ls.PageLineCount >= kPageLength) NewPage(as);
  ++ls.PageLineCount;

  std::string line;
  line.reserve(140);
  const char* text = as.scan.LineBuffer + 1;
  if (withSource) {
    line += as.line.LinePrefix;
    AppendDecimal4(line, as.line.LineNumber);
    if (as.diag.DiagnosticCount > 0) {
      std::string echo = RightAligned(std::to_string(as.line.LineNumber), 14);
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

void NewPage(ListingContext& as) {
  Listing& ls = as.listing;
  std::string header;
  if (ls.PageNumber > 0) header += '\f';
  ls.PageNumber = (ls.PageNumber + 1) & 0xFFFF;
  header += View(as.module.ModuleName);
  header += "    ";
  header += kBanner;
  header += RightAligned(std::string_view(as.module.RunTime, 8), 12);
  header += RightAligned(std::string_view(as.module.RunDate, 8), 10);
  header += '\n';
  header.append(ls.PageTitle, 50);
  header += RightAligned("PAGE ", 20);
  AppendDecimal4(header, ls.PageNumber);
  header += "\n\n";
  if (ls.file) ls.file->write(header);
  ls.PageLineCount = 3;
}

void ListDiagnostics(ListingContext& as) {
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
    as.host.consoleWrite(line);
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
  ls.LastErrorLine = as.line.LineNumber;
  ls.LastErrorPrefix = as.line.LinePrefix;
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
