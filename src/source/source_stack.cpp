// The source files being read: the main source in slot 1 and up to 10 nested COPY
// files above it, each resuming where it stopped when the file above it ends.
#include "source/source_stack.h"

#include "services/text.h"
#include "source/diagnostic_output.h"
#include "source/diagnostics.h"
#include "source/file_search.h"

namespace zarn {

std::size_t CopyLineField(InputFile& file, char* field, std::size_t width, std::size_t room) {
  std::string_view line;
  if (!file.NextLine(line)) return kNoLine;
  const std::size_t n = std::min(line.size(), width);
  std::memset(field, ' ', room);
  if (n > 0) std::memcpy(field, line.data(), n);  // an empty view may have no data
  return n;
}

namespace {

inline constexpr int kCopyNameLimit = 59;

void CloseCopySlots(SourceStack& src) {
  for (int i = 1; i < kSourceSlots; ++i) {
    src.slot[i].reset();
    src.slotName[i].clear();
    src.slotHostName[i].clear();
    src.slotLine[i] = 0;
  }
}

/// The name on the host of the file opened as `name`, for comparing files.
std::string HostName(Host& host, const std::string& name, NulName nul) {
  std::string onHost = host.ExistingName(name, nul);
  return onHost.empty() ? name : onHost;
}

}  // namespace

int OriginFileIndex(SourceStack& src, const std::string& name) {
  for (std::size_t i = src.originFiles.size(); i-- > 0;) {
    if (src.originFiles[i] == name) return static_cast<int>(i);
  }
  src.originFiles.push_back(name);
  return static_cast<int>(src.originFiles.size() - 1);
}

std::string PlaceFileName(const SourceStack& src, int slot, int originFile) {
  if (slot >= 0) return src.slotName[slot];
  if (originFile < 0 || originFile >= static_cast<int>(src.originFiles.size())) return {};
  return src.originFiles[static_cast<std::size_t>(originFile)];
}

bool OpenMainSource(SourceFiles files, const std::string& name, NulName nul) {
  SourceStack& src = files.sources;
  CloseCopySlots(src);
  src.copyLevel = 0;
  src.mainSourceName = name;
  src.mainNulName = nul;
  src.slotName[0] = name;
  src.slotLine[0] = 0;
  src.slot[0] = files.host.OpenRead(name, nul, &src.mainOpenError, &src.mainOpenReason);
  src.slotHostName[0].clear();
  if (src.slot[0] != nullptr) {
    RecordFileRead(files.host, files.search, name, nul);
    if (!IsNullDevice(name, nul)) src.slotHostName[0] = HostName(files.host, name, nul);
  }
  return src.slot[0] != nullptr;
}

bool ReopenMainSource(SourceFiles files) {
  SourceStack& src = files.sources;
  CloseCopySlots(src);
  src.copyLevel = 0;
  src.slotName[0] = src.mainSourceName;
  src.slotLine[0] = 0;
  src.slot[0] = files.host.OpenRead(src.mainSourceName, src.mainNulName, &src.mainOpenError,
                                    &src.mainOpenReason);
  return src.slot[0] != nullptr;
}

bool PushSource(SourceFiles files, const std::string& name, PushFailure* why, std::string* reason) {
  SourceStack& src = files.sources;
  auto fail = [why](PushFailure failure) {
    if (why != nullptr) *why = failure;
    return false;
  };
  if (why != nullptr) *why = PushFailure::kNone;
  if (src.copyLevel + 1 >= kSourceSlots) {
    if (reason != nullptr) *reason = "COPY files nested more than 10 deep";
    return fail(PushFailure::kCannotOpen);
  }
  std::string openedAs;
  std::unique_ptr<InputFile> file =
      OpenSearched(files.host, files.search, name, src.slotName[src.copyLevel], openedAs, reason);
  if (file == nullptr) return fail(PushFailure::kCannotOpen);
  // The null device reads nothing, so it never copies itself.
  std::string onHost;
  if (!IsNullDevice(openedAs, NulName::kNullDevice)) {
    onHost = HostName(files.host, openedAs, NulName::kOrdinary);
    for (int level = 0; level <= src.copyLevel; ++level) {
      const std::string& open = src.slotHostName[level];
      if (!open.empty() && files.host.SameFile(onHost, open, NulName::kOrdinary)) {
        return fail(PushFailure::kRecursive);
      }
    }
  }
  ++src.copyLevel;
  src.slot[src.copyLevel] = std::move(file);
  src.slotName[src.copyLevel] = std::move(openedAs);
  src.slotHostName[src.copyLevel] = onHost;
  src.slotLine[src.copyLevel] = 0;
  if (!onHost.empty()) src.copiedNames.insert(std::move(onHost));
  return true;
}

bool PopSource(SourceStack& src) {
  if (src.copyLevel == 0) return false;
  src.slot[src.copyLevel].reset();
  src.slotName[src.copyLevel].clear();
  src.slotHostName[src.copyLevel].clear();
  src.slotLine[src.copyLevel] = 0;
  --src.copyLevel;
  return true;
}

bool OpenCopyFile(const CopyParts& as) {
  Scanner& scan = as.scan;
  if (IsBlankOrTab(scan.currentChar)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kCopyNameMissing);
    return false;
  }
  // The name runs to the next blank (the end of the line reads as one); no quotes,
  // no upper-casing, no default extension.
  std::string name;
  while (!IsBlankOrTab(scan.currentChar)) {
    if (static_cast<int>(name.size()) < kCopyNameLimit) name += scan.currentChar;
    NextChar(scan);
  }
  // Stopping is left to pass 2, so that the diagnostics before the statement come out.
  const bool fatal = as.out.report.copyFatal && as.diag.recordingOn;
  std::string reason;
  PushFailure why = PushFailure::kNone;
  if (!PushSource(as.files, name, &why, fatal ? &reason : nullptr)) {
    if (why == PushFailure::kRecursive) {
      // Not read again: the statement is passed over.
      if (as.diag.recordingOn) RecordDiagnostic(as.diag, DiagnosticCode::kRecursiveCopy);
      return false;
    }
    if (fatal) {
      // The follow-on errors of a missing file would say nothing more.
      DiagnosticRecord record =
          StatementRecord(as.out, DiagnosticCode::kCopyOpenError,
                          MarkDiagnostic(as.scan, DiagnosticCode::kCopyOpenError));
      record.severity = Severity::kFatal;
      record.reason = std::move(reason);
      EmitDiagnostic(as.out.host, as.out.report, as.out.log, std::move(record));
      throw FatalDiagnostic();
    }
    if (as.diag.recordingOn) RecordDiagnostic(as.diag, DiagnosticCode::kCopyOpenError);
    return false;
  }
  return true;
}

}  // namespace zarn
