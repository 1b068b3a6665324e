// The directives about symbols and the module's linkage: EQU, DEF, REF, SREF, LOAD
// and IDT, in pass 1 and in pass 2.
#pragma once

#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/scanner.h"
#include "source/symbols.h"
#include "statements/pass2_state.h"
#include "tables/mnemonics.h"

namespace zarn {

/// What the symbol directives touch in pass 1: the scanner with its diagnostics, the
/// symbols and what a lookup records, the sections a value names, the module's
/// results and the run's evaluator. Built from any run that holds these parts.
struct SymbolParts {
  template <class Run>
  SymbolParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : scan(run.scan),
        diag(run.diag),
        symbols(run.symbols),
        loc(run.loc),
        module(run.module),
        expression(run.expression),
        recording(RecordingOf(run)) {}

  Scanner& scan;
  Diagnostics& diag;
  SymbolTable& symbols;
  const LocationState& loc;
  ModuleState& module;
  const ExpressionParts& expression;
  LookupRecording recording;
};

/// Pass 2 also sets what the statement's line shows.
struct SymbolCheckParts : SymbolParts {
  template <class Run>
  SymbolCheckParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : SymbolParts(run), pass2(run.pass2) {}

  Pass2State& pass2;
};

/// EQU: pass 1 gives the label the value (a name from the command line keeps its
/// own); pass 2 checks the value is still the same. Either way the label is used up.
void EquPass1(const SymbolParts& as);
void EquPass2(const SymbolCheckParts& as);

/// DEF, REF and SREF: pass 1 enters each listed name as an entry point or an
/// external; pass 2 checks each name is what its directive says.
void DefPass1(const SymbolParts& as);
void RefPass1(const SymbolParts& as, DirectiveCode code);
void DefPass2(const SymbolCheckParts& as);
void RefPass2(const SymbolCheckParts& as);

/// LOAD: pass 1 notes the names for the loader; pass 2 checks the list's syntax.
void LoadPass1(const SymbolParts& as);
void LoadPass2(const SymbolParts& as);

/// IDT: the first one names the module (pass 1); pass 2 checks the syntax.
void IdtPass1(const SymbolParts& as);
void IdtPass2(const SymbolCheckParts& as);

}  // namespace zarn
