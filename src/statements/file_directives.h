// The directives about files and the module's end: COPY, MLIB and END, in pass 1 and
// in pass 2, and the line numbering of COPY files in pass 2.
#pragma once

#include "listing/listing_context.h"
#include "sections/section_context.h"
#include "source/source_context.h"
#include "statements/pass2_state.h"

namespace zarn {

/// END ends the module; pass 2 also writes out a held byte and the start address
/// named by its operand.
void EndPass1(SourceContext& as);
void EndPass2(Pass2Parts<SectionContext> p);

/// COPY reads the named file in place of the statement; pass 2 lists the line under
/// the outer file's numbering, then numbers the file's own lines.
void CopyPass1(SourceContext& as);
void CopyPass2(Pass2Parts<ListingContext> p);

/// After a COPY file was opened: saves the outer numbering and starts the file's
/// own (next prefix letter, lines from 1).
void PushLineNumbering(Pass2State& p, LineNumbering& line);

/// After a COPY file ended: the outer file's numbering again.
void PopLineNumbering(Pass2State& p, LineNumbering& line);

}  // namespace zarn
