// End of a pass-2 module: object trailer, undefined symbols, summaries, release.
#include "pass2/end_report.h"

#include <string>

#include "listing/cross_reference.h"
#include "listing/listing.h"
#include "pass2/pass2_run.h"
#include "sections/object_writer.h"
#include "services/text.h"
#include "source/module_state.h"
#include "source/symbols.h"

namespace zarn {

namespace {

/// Writes the same line to the listing and (unless quiet) the console.
void WriteBoth(const Pass2Run& as, const std::string& text) {
  WriteListingLine(as.listing, text);
  if (!as.report.quiet) as.host.consoleWrite(text + "\n");
}

/// Lists every Undefined symbol in chain order, newest of a chain first.
void ListUndefinedSymbols(const Pass2Run& as) {
  Listing& ls = as.listing;
  bool first = true;
  for (SymbolEntry* head : as.symbols.Heads) {
    for (SymbolEntry* e = head; e && e->Kind != SymbolKind::kRegister; e = e->Link) {
      if (e->Kind != SymbolKind::kUndefined) continue;
      if (first) {
        first = false;
        if (ls.PageLineCount > 50) {
          NewPage(as.listing, as.module);
        } else {
          WriteListingLine(as.listing, "");
          WriteListingLine(as.listing, "");
          ls.PageLineCount += 2;
        }
        WriteBoth(as, "THE FOLLOWING SYMBOLS ARE UNDEFINED");
      } else if (ls.PageLineCount >= kPageLength) {
        NewPage(as.listing, as.module);
      }
      std::string line = "  ";
      line += View(e->Name);
      WriteBoth(as, line);
      ++ls.PageLineCount;
    }
  }
}

std::string SummaryLine(const Listing& ls) {
  std::string line;
  if (ls.ErrorCount == 0) {
    line = "NO ERRORS, ";
    if (ls.WarningCount > 0) {
      AppendDecimal4(line, ls.WarningCount);
    } else {
      line += "NO";
    }
    line += " WARNINGS";
    return line;
  }
  AppendDecimal4(line, ls.ErrorCount);
  line += ls.ErrorCount == 1 ? " ERROR, " : " ERRORS, ";
  AppendDecimal4(line, ls.WarningCount);
  line += ls.WarningCount == 1 ? " WARNING" : " WARNINGS";
  line += ", LAST ERROR AT ";
  line += ls.LastErrorPrefix;
  AppendDecimal4(line, ls.LastErrorLine);
  return line;
}

/// A count right-aligned in 4 columns, the word, and "s" or a blank.
void AppendConsoleCount(std::string& out, int count, const char* word) {
  const std::string digits = std::to_string(count);
  if (digits.size() < 4) out.append(4 - digits.size(), ' ');
  out += digits;
  out += word;
  out += count == 1 ? ' ' : 's';
}

}  // namespace

void EndModulePass2(const Pass2Run& as) {
  if (as.observer != nullptr) as.observer->moduleEnded(as.view);
  WriteObjectTrailer(as.object, as.module);

  ListUndefinedSymbols(as);
  const bool crossReference = as.module.OptionFlags[kOptX];
  if (!crossReference) ReleaseUserSymbols(as.symbols);

  Listing& ls = as.listing;
  if (ls.PageLineCount >= kPageLength) NewPage(as.listing, as.module);
  WriteListingLine(as.listing, SummaryLine(ls));

  if (crossReference) PrintCrossReference(as.listing, as.module, as.symbols);

  std::string console;
  AppendConsoleCount(console, ls.ErrorCount, " Error");
  console += "   ";
  AppendConsoleCount(console, ls.WarningCount, " Warning");
  console += '\n';
  if (!as.report.quiet) as.host.consoleWrite(console);
}

}  // namespace zarn
