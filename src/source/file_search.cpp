#include "source/file_search.h"

#include <cerrno>

namespace zarn {

std::string DirectoryOf(std::string_view path) {
  std::string p(path);
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  p.resize(slash);
  return p;
}

std::string JoinDirectory(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty()) return std::string(name);
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

void RecordFileRead(Host& host, FileSearch& search, const std::string& openedAs, NulName nul) {
  if (!search.recording || IsNullDevice(openedAs, nul)) return;
  std::string onHost = host.ExistingName(openedAs, nul);
  if (onHost.empty()) onHost = openedAs;
  if (search.recorded.insert(onHost).second) search.filesRead.push_back(onHost);
}

std::unique_ptr<InputFile> OpenSearched(Host& host, FileSearch& search, const std::string& name,
                                        std::string_view containingFile, std::string& openedAs,
                                        std::string* reason) {
  // A name written in a source reads NUL as the null device and '\\' as '/'; the
  // folders it is joined to (typed as options, or found so) are taken as they are.
  if (IsNullDevice(name, NulName::kNullDevice)) {
    openedAs = name;
    return host.OpenRead(name, NulName::kNullDevice);
  }
  const std::string path = HostPathName(name);
  // A place where the name exists but cannot be read gives a better reason than the
  // places where it does not exist.
  const std::string absent = FailureReason(ENOENT);
  auto attempt = [&](const std::string& candidate) {
    std::string text;
    std::unique_ptr<InputFile> file =
        host.OpenRead(candidate, NulName::kOrdinary, nullptr, reason != nullptr ? &text : nullptr);
    if (file) {
      openedAs = candidate;
      RecordFileRead(host, search, candidate, NulName::kOrdinary);
    } else if (reason != nullptr && (reason->empty() || (*reason == absent && text != absent))) {
      *reason = text;
    }
    return file;
  };
  std::unique_ptr<InputFile> file = attempt(path);
  const bool absolute = !path.empty() && path[0] == '/';
  if (file || !search.extended || absolute) return file;
  const std::string beside = DirectoryOf(containingFile);
  if (!beside.empty()) {
    file = attempt(JoinDirectory(beside, path));
    if (file) return file;
  }
  for (const std::string& directory : search.directories) {
    file = attempt(JoinDirectory(directory, path));
    if (file) return file;
  }
  return nullptr;
}

}  // namespace zarn
