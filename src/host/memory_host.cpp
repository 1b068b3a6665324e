/*
 * Stands in for a real file system by keeping file contents as strings in `files`, keyed by name.
 * Reads and name queries go through one lookup that prefers the exact key and falls back to
 * ignoring case, while creation and removal use the name as given. An output edits its map entry
 * directly and settles it once, either keeping the new text or restoring the old. Failures come
 * from sets of marked names consulted before the work or at close, so a test must mark a name
 * before the call it should affect.
 */
#include "host/memory_host.h"

#include <cerrno>
#include <vector>

namespace zarn {

namespace {

// A mark under either spelling counts, the name as passed or its path form. An entry whose value
// is false is the same as no entry.
bool Marked(const std::map<std::string, bool>& marks, const std::string& name,
            const std::string& path) {
  for (const std::string* key : {&name, &path}) {
    auto it = marks.find(*key);
    if (it != marks.end() && it->second) return true;
  }
  return false;
}

/// `path` with each run of slashes taken as one, as every host reads a name.
std::string SingleSlashes(const std::string& path) {
  std::string out;
  for (char c : path) {
    // A slash is dropped only when the last kept character is one too, so "a//b" gives "a/b" and a
    // leading slash survives.
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  }
  return out;
}

/// The key of `files` that `name` reads: itself, else one equal to it ignoring case.
std::map<std::string, std::string>::iterator FindFile(std::map<std::string, std::string>& files,
                                                      const std::string& name) {
  const std::string path = SingleSlashes(name);
  // The exact key goes first, so with both "A.asm" and "a.asm" present each is still reachable by
  // its own spelling.
  auto it = files.find(path);
  if (it != files.end()) return it;
  // Keys are visited in sorted order, so among several that differ only in case the first in that
  // order is chosen.
  for (auto f = files.begin(); f != files.end(); ++f) {
    if (SameNameIgnoringCase(HostPathName(f->first), path)) return f;
  }
  return files.end();
}

/// Writes straight into the host's map entry; std::map keeps the entry in place.
/// A failed close or a discard gives the entry back what it held before. `closeFailure`
/// is the reason close() fails with, empty when it succeeds.
class MemoryOutput : public OutputFile {
 public:
  MemoryOutput(MemoryHost& host, const std::string& path, std::string closeFailure)
      : OutputFile(Buffering::kEachWrite),
        host_(host),
        files_(host.files),
        path_(path),
        closeFailure_(std::move(closeFailure)) {
    auto it = files_.find(path_);
    existed_ = it != files_.end();
    // `existed_` is kept apart from `before_` because a file that was there but empty must come
    // back as an empty entry, not vanish.
    if (existed_) before_ = std::move(it->second);
    // Append() writes through this pointer until the output is settled, so the entry must not be
    // erased from `files` while the output is open.
    target_ = &files_[path_];
    target_->clear();
  }
  // An output destroyed without Close() counts as discarded; after Close() this does nothing.
  ~MemoryOutput() override { Discard(); }

  bool Close() override {
    if (!closed_) {
      // Set before Restore() runs: Restore() may erase the entry `target_` points to, and a closed
      // output no longer touches it. A second Close() just repeats the first result.
      closed_ = true;
      result_ = closeFailure_.empty();
      if (!result_) {
        NoteFailure(closeFailure_);
        Restore();
      } else {
        host_.placed.push_back({path_, host_.stopSignalsHeld > 0});
      }
    }
    return result_;
  }

  void Discard() override {
    if (closed_) return;
    closed_ = true;
    result_ = false;
    Restore();
  }

 protected:
  void Append(std::string_view text) override {
    if (!closed_) target_->append(text);
  }

 private:
  void Restore() {
    if (existed_) {
      *target_ = std::move(before_);
    } else {
      files_.erase(path_);
    }
  }

  MemoryHost& host_;
  std::map<std::string, std::string>& files_;
  std::string path_;
  std::string* target_ = nullptr;
  std::string before_;
  bool existed_ = false;
  std::string closeFailure_;
  bool closed_ = false;
  bool result_ = true;
};

/// The name as the host takes it: '\\' is '/' under NulName::kNullDevice.
std::string PathOf(const std::string& name, NulName nul) {
  return nul == NulName::kNullDevice ? HostPathName(name) : name;
}

/// `path` with "." components and "x/.." pairs taken out, for comparing spellings of
/// one name ("./a", "sub/../a" and "a" are one file).
std::string Normalized(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    // ".." cancels the component before it, so "x/./y/../b" becomes "x/b". With nothing to cancel
    // it is kept, and "../../a" stays as it is.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  return result;
}

}  // namespace

MemoryHost::MemoryHost() {
  // std::tm counts years from 1900 and months from 0, so 11 is December. The weekday (1, Monday)
  // and day of the year (354, from 0) are set by hand and must change along with the date.
  clock.tm_year = 2026 - 1900;
  clock.tm_mon = 11;
  clock.tm_mday = 21;
  clock.tm_hour = 10;
  clock.tm_min = 52;
  clock.tm_sec = 0;
  clock.tm_wday = 1;
  clock.tm_yday = 354;
}

std::unique_ptr<InputFile> MemoryHost::OpenRead(const std::string& name, NulName nul,
                                                OpenError* why, std::string* reason) {
  // Runs ahead of the lookup, so a file the hook adds, changes or removes is seen by this same
  // read.
  if (beforeOpen) beforeOpen(*this, name);
  const OpenFailure fail(why, reason);
  if (IsNullDevice(name, nul)) return MakeTextInput({});
  std::string path = PathOf(name, nul);
  auto it = FindFile(files, path);
  if (it == files.end() && !notRegular.count(path) && !notRegular.count(name)) {
    return fail(OpenError::kMissing, FailureReason(ENOENT));
  }
  // The last test catches a name that reached a marked key only by ignoring case. Past this point
  // `it` is a real entry, since a name without one has returned by now.
  if (notRegular.count(path) || notRegular.count(name) ||
      (it != files.end() && notRegular.count(it->first))) {
    return fail(OpenError::kNotRegular, kNotRegularReason);
  }
  return MakeTextInput(it->second);
}

std::string MemoryHost::ExistingName(const std::string& name, NulName nul) {
  if (IsNullDevice(name, nul)) return name;
  const std::string path = PathOf(name, nul);
  auto it = FindFile(files, path);
  if (it == files.end()) return {};
  // A name that exists as written is returned as written, its slashes included.
  return SingleSlashes(path) == it->first ? path : it->first;
}

// The null device is never the same file as anything, itself included. Other names compare by the
// key they find; names with no key compare as written, case included, after normalizing.
bool MemoryHost::SameFile(const std::string& a, const std::string& b, NulName nul) {
  if (IsNullDevice(a, nul) || IsNullDevice(b, nul)) return false;
  auto key = [this, nul](const std::string& name) {
    std::string path = PathOf(name, nul);
    auto it = FindFile(files, path);
    return Normalized(it == files.end() ? path : it->first);
  };
  return key(a) == key(b);
}

std::unique_ptr<OutputFile> MemoryHost::Create(const std::string& name, NulName nul,
                                               std::string* reason) {
  if (reason != nullptr) reason->clear();
  if (IsNullDevice(name, nul)) return MakeNullOutput();
  std::string path = PathOf(name, nul);
  // Checked before a MemoryOutput exists, because its constructor empties the entry; a refused
  // creation leaves the old text alone.
  if (Marked(unwritable, name, path)) {
    if (reason != nullptr) *reason = FailureReason(EACCES);
    return nullptr;
  }
  // A file that cannot be written to the end, or not put under its name at the end.
  std::string closeFailure = Marked(unclosable, name, path)    ? FailureReason(ENOSPC)
                             : Marked(unrenamable, name, path) ? FailureReason(EBUSY)
                                                               : std::string();
  // The failure is only handed over here and shows at Close(). A name marked both unclosable and
  // unrenamable gives the ENOSPC reason.
  return std::make_unique<MemoryOutput>(*this, path, std::move(closeFailure));
}

void MemoryHost::ConsoleWrite(std::string_view text) {
  if (!consoleBroken) console.append(text);
}

std::string MemoryHost::MakeScratchDirectory(std::string* reason) {
  if (reason != nullptr) reason->clear();
  std::string scratchRoot;
  if (!EnvironmentVariable("TMPDIR", scratchRoot) || scratchRoot.empty()) scratchRoot = "/tmp";
  if (Marked(unwritable, scratchRoot, scratchRoot)) {
    if (reason != nullptr)
      *reason = WithReason(scratchRoot + "/zarnasm-XXXXXX", FailureReason(EACCES));
    return {};
  }
  // The counter rises first and never falls, so names are not reused: "/tmp/zarnasm-1", then
  // "/tmp/zarnasm-2".
  std::string dir = scratchRoot + "/zarnasm-" + std::to_string(++scratchDirectoriesMade);
  scratchDirectories.insert(dir);
  lastScratchDirectory = dir;
  return dir;
}

void MemoryHost::RemoveScratchDirectory(const std::string& dir) {
  removedFiles.clear();
  // The closing slash keeps "/tmp/zarnasm-1" from also taking the files of "/tmp/zarnasm-10".
  const std::string prefix = dir + "/";
  // Keys sharing a prefix are adjacent in the sorted map, so the walk starts at the first and
  // stops at the first that differs.
  for (auto it = files.lower_bound(prefix); it != files.end() && it->first.rfind(prefix, 0) == 0;) {
    removedFiles[it->first] = std::move(it->second);
    it = files.erase(it);
  }
  scratchDirectories.erase(dir);
}

bool MemoryHost::ConsoleReadLine(std::string& line) {
  if (consoleInput.empty()) return false;
  line = std::move(consoleInput.front());
  consoleInput.pop_front();
  return true;
}

std::vector<std::string> MemoryHost::ListFiles(const std::string& dir, std::size_t limit) {
  std::vector<std::string> out;
  // An empty `dir` gives an empty prefix, which every name matches.
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (const auto& [name, data] : files) {
    // Tested before adding, so a limit of 0 returns nothing.
    if (out.size() >= limit) break;
    if (name.compare(0, prefix.size(), prefix) != 0 || notRegular.count(name) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    // Skips names with a component starting with a dot below `dir`; dots within `dir` itself do
    // not count.
    if (rest.empty() || rest[0] == '.' || rest.find("/.") != std::string::npos) continue;
    out.push_back(name);
  }
  return out;
}

bool MemoryHost::EnvironmentVariable(const std::string& name, std::string& value) {
  auto it = environment.find(name);
  // An unset variable leaves `value` untouched, while one set to an empty string is found.
  if (it == environment.end()) return false;
  value = it->second;
  return true;
}

bool MemoryHost::RemoveFile(const std::string& name, NulName nul, std::string* reason) {
  const std::string path = PathOf(name, nul);
  // Nothing is removed for the null device or a non-regular name, yet the call succeeds, as it
  // does for a file that is not there.
  if (IsNullDevice(name, nul) || notRegular.count(path) || notRegular.count(name)) return true;
  if (unwritable.count(path) || unwritable.count(name)) {
    if (reason != nullptr) *reason = FailureReason(EACCES);
    return false;
  }
  files.erase(path);
  return true;
}

}  // namespace zarn
