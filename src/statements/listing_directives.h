// The directives that control the listing: OPTION, TITL, LIST, UNL and PAGE. Only
// OPTION does anything in pass 1.
#pragma once

#include "listing/listing.h"
#include "source/diagnostics.h"
#include "source/module_state.h"
#include "source/scanner.h"
#include "statements/pass2_state.h"

namespace zarn {

/// What OPTION reads in pass 1: its keywords set the module's option flags.
struct OptionParts {
  template <class Run>
  OptionParts(Run& run) : scan(run.scan), diag(run.diag), module(run.module) {}  // implicit
  Scanner& scan;
  Diagnostics& diag;
  ModuleState& module;
};

/// What the listing directives touch in pass 2.
struct ListingControlParts {
  template <class Run>
  ListingControlParts(Run& run)  // implicit: handlers take a run
      : scan(run.scan),
        diag(run.diag),
        module(run.module),
        listing(run.listing),
        pass2(run.pass2) {}
  Scanner& scan;
  Diagnostics& diag;
  const ModuleState& module;
  Listing& listing;
  Pass2State& pass2;
};

/// The OPTION keywords (first letters N S X B D T F), scanner past the blank
/// before the operand field; the list ends at the first token that is not a name.
void ParseOptions(OptionParts p);

/// OPTION in pass 2: reports what is not a keyword; the options were set by pass 1.
void OptionPass2(ListingControlParts p);

/// TITL: the quoted title of the following pages.
void TitlePass2(ListingControlParts p);

/// LIST turns the listing on (unless option N), UNL off; PAGE starts a new page.
/// None of them is listed.
void ListOnPass2(ListingControlParts p);
void ListOffPass2(ListingControlParts p);
void PagePass2(ListingControlParts p);

}  // namespace zarn
