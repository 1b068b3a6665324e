// The directives about files and the module's end: COPY, MLIB and END, in pass 1 and
// in pass 2, and the line numbering of COPY files in pass 2.
#pragma once

#include "listing/listing.h"
#include "sections/object_writer.h"
#include "source/diagnostics.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "statements/pass2_state.h"

namespace zarn {

/// What END touches in pass 1: the module, which it ends.
struct ModuleEndParts {
  template <class Run>
  ModuleEndParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : module(run.module) {}

  ModuleState& module;
};

/// What END touches in pass 2: besides the module, the scanner with its diagnostics,
/// the symbol of the start address and what a lookup records, the sections it may be
/// relative to, the object writer and the statement loop's state.
struct ModuleEndCheckParts : ModuleEndParts {
  template <class Run>
  ModuleEndCheckParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : ModuleEndParts(run),
        scan(run.scan),
        diag(run.diag),
        symbols(run.symbols),
        recording(RecordingOf(run)),
        loc(run.loc),
        object(run.object),
        pass2(run.pass2) {}

  Scanner& scan;
  Diagnostics& diag;
  SymbolTable& symbols;
  LookupRecording recording;
  const LocationState& loc;
  ObjectWriter& object;
  Pass2State& pass2;
};

/// What COPY touches in pass 2: the file it opens, the listing of its line, the
/// statement loop's state and the line numbering the file's lines start afresh.
struct CopyListedParts {
  template <class Run>
  CopyListedParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : copy(run), listed(run), pass2(run.pass2), line(run.line) {}

  CopyParts copy;
  ListingParts listed;
  Pass2State& pass2;
  LineNumbering& line;
};

/// END ends the module; pass 2 also writes out a held byte and the start address
/// named by its operand.
void EndPass1(const ModuleEndParts& as);
void EndPass2(const ModuleEndCheckParts& as);

/// COPY reads the named file in place of the statement (OpenCopyFile in pass 1);
/// pass 2 lists the line under the outer file's numbering, then numbers the file's
/// own lines.
void CopyPass2(const CopyListedParts& as);

/// After a COPY file was opened: saves the outer numbering and starts the file's
/// own (next prefix letter, lines from 1).
void PushLineNumbering(Pass2State& p, LineNumbering& line);

/// After a COPY file ended: the outer file's numbering again.
void PopLineNumbering(Pass2State& p, LineNumbering& line);

}  // namespace zarn
