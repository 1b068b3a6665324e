// The source files being read: slot 1 the main source, slots 2..11 nested COPY files.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "services/names.h"
#include "source/scanner.h"

namespace zarn {

struct SourceContext;

inline constexpr int kSourceSlots = 11;

struct SourceStack {
  std::unique_ptr<InputFile> Slot[kSourceSlots + 1];  // [1..11]
  std::string SlotName[kSourceSlots + 1];             // as opened: the name found by the search
  int SlotLine[kSourceSlots + 1] = {};                // lines read so far from each slot
  int CopyLevel = 1;
  int StatementSlot = 1;  // the slot of the line read last: the statement in hand
  // The macros being expanded, outermost first, and where the outermost call stands
  // (slot, and line within that slot's file), for placing a generated statement.
  std::vector<Name6> expansionNames;
  int callSlot = 0;
  int callLine = 0;
  std::string MainSourceName;  // as settled by the dialogue, for reopening in pass 2
  NulName MainNulName = NulName::kNullDevice;  // how MainSourceName takes the name NUL
  OpenError MainOpenError = OpenError::kNone;  // why slot 1 could not be opened
  std::set<std::string> CopiedNames;           // every COPY file opened, by its name on the host
  std::string SlotHostName[kSourceSlots + 1];  // the file of each slot, by its name on the host
};

/// Opens the main source into slot 1 (CopyLevel := 1); false when it cannot be
/// opened, with the reason in MainOpenError.
bool OpenMainSource(SourceContext& as, const std::string& name, NulName nul);

/// Closes every COPY slot and reopens slot 1 from its start (pass 2). False on failure.
bool ReopenMainSource(SourceContext& as);

/// True when the file of slot CopyLevel is at its end.
inline bool SourceAtEnd(const SourceStack& src) {
  InputFile* file = src.Slot[src.CopyLevel].get();
  return file == nullptr || file->atEnd();
}

/// Reads the next line of slot CopyLevel into LineBuffer (115 columns, blank-padded,
/// rest dropped), Column := 0. Does not call NextChar. An ended file gives a blank line.
inline void ReadSourceLine(SourceStack& src, Scanner& scan) {
  src.StatementSlot = src.CopyLevel;
  InputFile* file = src.Slot[src.CopyLevel].get();
  if (file != nullptr) {
    // The line goes from the file's read buffer straight into LineBuffer[1..116],
    // blank-padded there as LoadLine would.
    const std::size_t n = file->nextLineField(scan.LineBuffer + 1, kLineWidth, kLineWidth + 1);
    if (n != InputFile::kNoLine) {
      ++src.SlotLine[src.CopyLevel];
      scan.PadFrom = static_cast<int>(n) + 1;
      scan.Column = 0;
      return;
    }
  }
  LoadLine(scan, "");  // an ended file gives a blank line
}

/// Why PushSource opened nothing.
enum class PushFailure {
  kNone,
  kCannotOpen,  // every slot in use, or the file cannot be opened
  kRecursive,   // the file is one of those open in the slots already
};

/// Opens `name` in the next slot, looked up from the directory of the current file
/// (see OpenSearched); false, with nothing changed and the reason in `why`, when
/// every slot is in use, the file cannot be opened, or it is already open in a slot
/// (it would copy itself again at every level until the slots run out).
bool PushSource(SourceContext& as, const std::string& name, PushFailure* why = nullptr);

/// Closes the current COPY file and returns to the file it was read from; false when
/// the main source is current (nothing to close).
bool PopSource(SourceStack& src);

/// The operand of COPY, scanner on its first character: 29 when missing; the name
/// is the text up to a blank (at most 59 characters used); PushSource; 23 on failure,
/// 63 for a file already open in a slot.
/// Returns true when the file was opened.
bool OpenCopyFile(SourceContext& as);

}  // namespace zarn
