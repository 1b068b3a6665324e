// The source files being read: slot 0 the main source, slots 1..10 nested COPY files.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "services/byte_scan.h"
#include "services/names.h"
#include "source/diagnostic_output.h"
#include "source/scanner.h"

namespace zarn {

struct Diagnostics;
struct FileSearch;

inline constexpr int kSourceSlots = 11;
/// The slot of a place that was not read from a source slot.
inline constexpr int kNoSlot = -1;

/// Where a stored macro body line was read: a file of SourceStack::originFiles and
/// the line in it (file -1: not known).
struct BodyLineOrigin {
  int file = -1;
  int line = 0;
};

/// One macro call being expanded. An outermost call stands in a source slot, a
/// nested one on a body line of the macro around it.
struct ExpansionLevel {
  Name6 name = kBlankName6;
  int callSlot = kNoSlot;     // the call's source slot; kNoSlot: callOrigin.file
  BodyLineOrigin callOrigin;  // the call's line (its file too when nested)
  int callColumn = 1;         // the column of the macro's name in the call
  BodyLineOrigin body;        // the body line being generated
};

struct SourceStack {
  std::unique_ptr<InputFile> slot[kSourceSlots];
  std::string slotName[kSourceSlots];  // as opened: the name found by the search
  int slotLine[kSourceSlots] = {};     // lines read so far from each slot
  int copyLevel = 0;                   // the COPY files open: the slot being read
  int statementSlot = 0;               // the slot of the line read last: the statement in hand
  // The macros being expanded, outermost first, each with its call's place and the
  // place of the body line it is generating; the names of the files that hold the
  // macro bodies of the run.
  std::vector<ExpansionLevel> expansions;
  std::vector<std::string> originFiles;
  std::string mainSourceName;  // as settled by the dialogue, for reopening in pass 2
  NulName mainNulName = NulName::kNullDevice;  // how mainSourceName takes the name NUL
  OpenError mainOpenError = OpenError::kNone;  // why slot 1 could not be opened
  std::string mainOpenReason;                  // and the system's words for it
  std::set<std::string> copiedNames;           // every COPY file opened, by its name on the host
  std::string slotHostName[kSourceSlots];      // the file of each slot, by its name on the host
};

/// The index of `name` in originFiles, added when it is new.
int OriginFileIndex(SourceStack& src, const std::string& name);

/// The file of a place recorded as a slot (not kNoSlot) or as an origin file; empty
/// when not known.
std::string PlaceFileName(const SourceStack& src, int slot, int originFile);

/// The files a run reads: the host they come from, the COPY search and the stack of
/// open files. Built from any run that holds these parts.
struct SourceFiles {
  template <class Run>
  SourceFiles(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : host(run.host), search(run.search), sources(run.sources) {}
  SourceFiles(Host& h, FileSearch& s, SourceStack& src) : host(h), search(s), sources(src) {}

  Host& host;
  FileSearch& search;  // records the files read
  SourceStack& sources;
};

/// Opens the main source into slot 0 (copyLevel := 0); false when it cannot be
/// opened, with the reason in mainOpenError.
bool OpenMainSource(SourceFiles files, const std::string& name, NulName nul);

/// Closes every COPY slot and reopens slot 0 from its start (pass 2). False on failure.
bool ReopenMainSource(SourceFiles files);

/// True when the file of slot copyLevel is at its end.
inline bool SourceAtEnd(const SourceStack& src) {
  InputFile* file = src.slot[src.copyLevel].get();
  return file == nullptr || file->AtEnd();
}

/// The value of ReadLineField at the end of the file.
inline constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

/// The general way of ReadLineField: the line taken by NextLine, then copied.
std::size_t CopyLineField(InputFile& file, char* field, std::size_t width, std::size_t room);

/// The next line of `file` as a blank-padded field of `room` characters
/// (room >= width): the line's first `width` characters without the terminator, then
/// blanks. Returns how many characters of the line the field holds (at most
/// `width`); kNoLine, with the field untouched, at the end.
inline std::size_t ReadLineField(InputFile& file, char* field, std::size_t width,
                                 std::size_t room) {
  // A line lying whole in the file's block, LF within the width, goes into the blank
  // field a chunk at a time while its LF is looked for; any other takes the general
  // way.
  const std::size_t reach = width / kLineChunk * kLineChunk;
  const std::string_view block = file.Buffered();
  if (reach != 0 && block.size() >= reach) {
    const char* const text = block.data();
    std::memset(field, ' ', room);
    for (std::size_t at = 0; at < reach; at += kLineChunk) {
      const std::size_t k = CopyChunkToLineEnd(text + at, field + at);
      if (k == kLineChunk) continue;
      std::size_t n = at + k;
      if (n > 0 && text[n - 1] == '\r') field[--n] = ' ';  // the CR of a CRLF pair
      file.Consume(at + k + 1);
      return n;
    }
  }
  return CopyLineField(file, field, width, room);
}

/// Reads the next line of slot copyLevel into lineBuffer (115 columns, blank-padded,
/// rest dropped), Column := 0. Does not call NextChar. An ended file gives a blank line.
inline void ReadSourceLine(SourceStack& src, Scanner& scan) {
  src.statementSlot = src.copyLevel;
  InputFile* file = src.slot[src.copyLevel].get();
  if (file != nullptr) {
    // The line goes from the file's read buffer straight into lineBuffer[1..116],
    // blank-padded there as LoadLine would.
    const std::size_t n = ReadLineField(*file, scan.lineBuffer + 1, kLineWidth, kLineWidth + 1);
    if (n != kNoLine) {
      ++src.slotLine[src.copyLevel];
      scan.padFrom = static_cast<int>(n) + 1;
      scan.column = 0;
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
/// (see OpenSearched); false, with nothing changed and the kind of failure in `why`
/// (the system's reason in `reason`), when every slot is in use, the file cannot be
/// opened, or it is already open in a slot (it would copy itself again at every
/// level until the slots run out).
bool PushSource(SourceFiles files, const std::string& name, PushFailure* why = nullptr,
                std::string* reason = nullptr);

/// Closes the current COPY file and returns to the file it was read from; false when
/// the main source is current (nothing to close).
bool PopSource(SourceStack& src);

/// What the COPY operand touches: the files, the scanner and its diagnostics, and
/// where a fatal record goes.
struct CopyParts {
  template <class Run>
  CopyParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : files(run), scan(run.scan), diag(run.diag), out(run) {}

  SourceFiles files;
  Scanner& scan;
  Diagnostics& diag;
  DiagnosticOutput out;
};

/// The operand of COPY, scanner on its first character: COPY FILENAME MISSING
/// when missing; the name is the text up to a blank (at most 59 characters used);
/// PushSource; COPY FILE OPEN ERROR on failure, RECURSIVE COPY for a file already open in
/// a slot. Returns true when the file was opened. With Reporting::copyFatal a file
/// that cannot be opened is, in pass 2, a fatal error with the system's reason
/// (FatalDiagnostic is thrown).
bool OpenCopyFile(const CopyParts& as);

}  // namespace zarn
