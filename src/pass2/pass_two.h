// Pass 2: re-reads each module, checks labels, generates code and data, lists.
#pragma once

#include <vector>

#include "listing/listing.h"
#include "source/expression.h"
#include "source/module_state.h"
#include "source/source_stack.h"

namespace zarn {

struct Pass2Context;
struct MnemonicEntry;

struct Pass2State {
  bool ListingOn = true;
  bool ListThisLine = true;
  LineColumns LineKind = LineColumns::kBlank;  // what the statement's line shows
  ExprResult LineValue;
  // The values of the BYTE, DATA or TEXT statement in hand; kept from statement to
  // statement so that its room is allocated once.
  std::vector<ExprResult> DataValues;
  struct SavedNumbering {
    int LineNumber = 0;
    char LinePrefix = ' ';
  };
  SavedNumbering LinePrefixStack[kSourceSlots];  // one per source slot in use
  int PrefixDepth = 0;
  char NextLinePrefix = 'A';
};

/// Module start: the listing on unless option N, the main source's numbering
/// (prefix blank, COPY files lettered from A). Kept: the data value room.
inline void StartModule(Pass2State& p, const ModuleState& module) {
  p.ListingOn = !module.OptionFlags[kOptN];
  p.PrefixDepth = 0;
  p.LinePrefixStack[0].LinePrefix = ' ';
  p.NextLinePrefix = 'A';
}

/// Pass 2 over the source read again from its start; false (nothing done) when the
/// source cannot be opened again.
bool RunPass2(Pass2Context& as);
void StartModulePass2(Pass2Context& as);
void CheckLabelPass2(Pass2Context& as);

/// Statement after ParseStatementHead, outside a definition: macro call (label
/// checked first), a directive or an instruction, the libraries, else an INVALID
/// OPCODE.
void AssembleOpenStatementPass2(Pass2Context& as);

/// Lists a statement once it is assembled: its line when listable (or faulty), the
/// library notices, the diagnostics.
void ListStatementPass2(Pass2Context& as);

void DirectivePass2(Pass2Context& as, const MnemonicEntry& row);

/// After a COPY file was opened: saves the outer numbering and starts the file's
/// own (next prefix letter, lines from 1).
void PushLineNumbering(Pass2Context& as);

/// After a COPY file ended: the outer file's numbering again.
void PopLineNumbering(Pass2Context& as);

}  // namespace zarn
