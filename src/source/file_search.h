// Finding the files a source names (COPY files, macro-library files) and keeping the
// list of every file read, for make dependencies.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/host.h"

namespace zarn {

struct FileSearch {
  /// Look beyond the current directory: in the directory of the file that holds the
  /// statement, then in each of `directories` (option mode). Otherwise a name is
  /// looked up in the current directory only.
  bool extended = false;
  std::vector<std::string> directories;  // -I, searched in order

  /// Every macro-library file opened (directory files and members), under the name it
  /// has on the host, so that no output of the run replaces one.
  std::set<std::string> libraryFiles;

  /// Every file read, under the name it has on the host, in the order first read.
  bool recording = false;
  std::vector<std::string> filesRead;
  std::unordered_set<std::string> recorded;
};

/// The directory part of `path` ("sub/x.asm" gives "sub", "x.asm" gives "").
std::string DirectoryOf(std::string_view path);

/// `name` inside `directory` ("" is the current directory).
std::string JoinDirectory(std::string_view directory, std::string_view name);

/// Opens the file a statement of `containingFile` names: `name` itself (relative to
/// the current directory), then, with the extended search and unless `name` is
/// absolute, in the directory of `containingFile` and in each search directory.
/// `openedAs` receives the name that was opened, as the host takes it under
/// NulName::kOrdinary. Records the file when recording. A name written in a source
/// keeps NUL as the null device (`openedAs` is then `name`) and '\' as '/', in either
/// mode; the folders are used as they are. When no file is opened, `reason` (when
/// given) receives the system's reason: that of the first place where the name exists
/// but could not be read, else that of `name`.
std::unique_ptr<InputFile> OpenSearched(Host& host, FileSearch& search, const std::string& name,
                                        std::string_view containingFile, std::string& openedAs,
                                        std::string* reason = nullptr);

/// Adds the file opened as `openedAs` to filesRead (once) when recording.
void RecordFileRead(Host& host, FileSearch& search, const std::string& openedAs, NulName nul);

}  // namespace zarn
