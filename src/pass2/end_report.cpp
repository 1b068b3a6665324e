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
  // Quiet mode silences only the console; the listing line above is written either way.
  if (!as.report.quiet) as.host.ConsoleWrite(text + "\n");
}

/// Lists every Undefined symbol in chain order, newest of a chain first.
void ListUndefinedSymbols(const Pass2Run& as) {
  Listing& ls = as.listing;
  // Holds the heading back until the first undefined symbol turns up, so a module without any gets
  // neither heading nor page break.
  bool first = true;
  for (SymbolEntry* head : as.symbols.heads) {
    // A register entry ends the walk of its chain: whatever is linked behind it is not looked at.
    for (SymbolEntry* e = head; e && e->kind != SymbolKind::kRegister; e = e->link) {
      if (e->kind != SymbolKind::kUndefined) continue;
      if (first) {
        first = false;
        if (ls.pageLineCount > 50) {
          NewPage(as.listing, as.module);
        } else {
          WriteListingLine(as.listing, "");
          WriteListingLine(as.listing, "");
          ls.pageLineCount += 2;
        }
        WriteBoth(as, "THE FOLLOWING SYMBOLS ARE UNDEFINED");
      } else if (ls.pageLineCount >= kPageLength) {
        NewPage(as.listing, as.module);
      }
      std::string line = "  ";
      line += View(e->name);
      WriteBoth(as, line);
      ++ls.pageLineCount;
    }
  }
}

std::string SummaryLine(const Listing& ls) {
  std::string line;
  // With no errors there is no last error to locate, so the line stops after the warnings: zero of
  // both gives "NO ERRORS, NO WARNINGS".
  if (ls.errorCount == 0) {
    line = "NO ERRORS, ";
    if (ls.warningCount > 0) {
      AppendDecimal4(line, ls.warningCount);
    } else {
      line += "NO";
    }
    line += " WARNINGS";
    return line;
  }
  AppendDecimal4(line, ls.errorCount);
  line += ls.errorCount == 1 ? " ERROR, " : " ERRORS, ";
  AppendDecimal4(line, ls.warningCount);
  line += ls.warningCount == 1 ? " WARNING" : " WARNINGS";
  line += ", LAST ERROR AT ";
  line += ls.lastErrorPrefix;
  AppendDecimal4(line, ls.lastErrorLine);
  return line;
}

/// A count right-aligned in 4 columns, the word, and "s" or a blank.
void AppendConsoleCount(std::string& out, int count, const char* word) {
  const std::string digits = std::to_string(count);
  // The size test keeps the unsigned subtraction from wrapping: 12 gets two blanks, 12345 none and
  // simply runs wider.
  if (digits.size() < 4) out.append(4 - digits.size(), ' ');
  out += digits;
  out += word;
  // The blank stands in for the "s", so the text after it stays in the same column.
  out += count == 1 ? ' ' : 's';
}

}  // namespace

void EndModulePass2(const Pass2Run& as) {
  if (as.observer != nullptr) as.observer->ModuleEnded(as.view);
  WriteObjectTrailer(as.object, as.module);

  ListUndefinedSymbols(as);
  const bool crossReference = as.module.optionFlags[kOptX];
  // Has to follow the undefined-symbol listing, which walks these entries; under option X they are
  // kept because the cross reference below still reads them.
  if (!crossReference) ReleaseUserSymbols(as.symbols);

  Listing& ls = as.listing;
  if (ls.pageLineCount >= kPageLength) NewPage(as.listing, as.module);
  WriteListingLine(as.listing, SummaryLine(ls));

  if (crossReference) PrintCrossReference(as.listing, as.module, as.symbols);

  std::string console;
  AppendConsoleCount(console, ls.errorCount, " Error");
  console += "   ";
  AppendConsoleCount(console, ls.warningCount, " Warning");
  console += '\n';
  if (!as.report.quiet) as.host.ConsoleWrite(console);
}

}  // namespace zarn
