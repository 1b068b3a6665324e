// The real host over POSIX files, standard input/output and the system clock.
#include "host/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string JoinPath(const std::string& dir, const std::string& component) {
  if (dir.empty()) return component;
  if (dir.back() == '/') return dir + component;
  return dir + "/" + component;
}

/// The folder part of `path` ("" for the current folder) and its last component.
std::pair<std::string, std::string> SplitLeaf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

/// The entries of the folders searched for a name that matches ignoring case, each
/// folder read once: an entry is read again only when the folder is no longer the
/// one read (another inode, or its modification time changed), or after this host
/// created or renamed a file in it.
struct PosixHost::FolderCache {
  struct Folder {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec changed {};
    std::unordered_map<std::string, std::string> byUpperName;  // the smallest entry of each
  };
  std::unordered_map<std::string, Folder> folders;

  /// The entry of `dir` whose name equals `component` ignoring case; the smallest such
  /// name when there are several, so the choice does not depend on directory order.
  bool Find(const std::string& dir, const std::string& component, std::string& found) {
    const std::string key = dir.empty() ? "." : dir;
    struct stat st;
    if (::stat(key.c_str(), &st) != 0) return false;
    auto it = folders.find(key);
    if (it == folders.end() || it->second.dev != st.st_dev || it->second.ino != st.st_ino ||
        it->second.changed.tv_sec != st.st_mtim.tv_sec ||
        it->second.changed.tv_nsec != st.st_mtim.tv_nsec) {
      Folder folder;
      folder.dev = st.st_dev;
      folder.ino = st.st_ino;
      folder.changed = st.st_mtim;
      DIR* d = ::opendir(key.c_str());
      if (d == nullptr) return false;
      while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        auto [slot, added] = folder.byUpperName.emplace(UpperName(entry), entry);
        if (!added && entry < slot->second) slot->second = entry;
      }
      ::closedir(d);
      it = folders.insert_or_assign(key, std::move(folder)).first;
    }
    auto match = it->second.byUpperName.find(UpperName(component));
    if (match == it->second.byUpperName.end()) return false;
    found = match->second;
    return true;
  }

  /// Forgets the folder of `path`, in which a file was created or renamed.
  void Changed(const std::string& path) {
    const std::string dir = SplitLeaf(path).first;
    folders.erase(dir.empty() ? "." : dir);
  }

  /// `path` itself when it exists, else the existing path that matches it ignoring
  /// the case of each component; empty when there is none.
  std::string ResolveExisting(const std::string& path) {
    if (path.empty()) return {};
    if (Exists(path)) return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    std::size_t pos = 0;
    while (pos <= path.size()) {
      std::size_t slash = path.find('/', pos);
      if (slash == std::string::npos) slash = path.size();
      std::string component = path.substr(pos, slash - pos);
      pos = slash + 1;
      if (component.empty()) continue;
      std::string exact = JoinPath(resolved, component);
      if (component == "." || component == ".." || Exists(exact)) {
        resolved = exact;
        continue;
      }
      std::string match;
      if (!Find(resolved, component, match)) return {};
      resolved = JoinPath(resolved, match);
    }
    return resolved;
  }

  /// The name under which a file is created: the folder part may be matched ignoring
  /// case like a name to be read; the last component is kept exactly.
  std::string CreationPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    std::string dir = path.substr(0, slash);
    if (Exists(dir)) return path;
    std::string resolved = ResolveExisting(dir);
    if (resolved.empty()) return path;
    return resolved + path.substr(slash);
  }
};

namespace {

/// The path a host name stands for: under NulName::kNullDevice (names written in a
/// source, or settled by the dialogue) '\' is the path separator; a name typed as an
/// option or to the linker is used as typed.
std::string PathOf(const std::string& name, NulName nul) {
  return nul == NulName::kNullDevice ? HostPathName(name) : name;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The temporary files of the outputs being written, so that a signal that ends the
// run can remove them and leave every final name as it was. This is the one piece of
// process-wide state of the program: a signal handler can reach nothing else. A slot
// is filled (path first, then `used`) with the signals blocked and emptied before
// the file is renamed or removed; the handler only reads the slots and calls the
// async-signal-safe unlink(), signal() and raise(). Outputs beyond the slots are
// written all the same, only without the clean-up on a signal.
constexpr int kPendingSlots = 8;
constexpr std::size_t kPendingPathSize = 4096;
struct PendingTemporary {
  volatile std::sig_atomic_t used;
  char path[kPendingPathSize];
};
PendingTemporary gPendingTemporaries[kPendingSlots];
// The scratch directory of the run, removed by the handler as well (it is empty until
// the scratch files are put into it at the end of the run).
PendingTemporary gScratchDirectory;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RemoveTemporariesAndDie(int sig) {
  for (PendingTemporary& slot : gPendingTemporaries) {
    if (slot.used) ::unlink(slot.path);
  }
  if (gScratchDirectory.used) ::rmdir(gScratchDirectory.path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

/// Blocks the clean-up signals for one scope.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

/// The longest file name the folder of `path` takes (255 where it cannot be asked).
std::size_t NameLimit(const std::string& path) {
  const std::string dir = SplitLeaf(path).first;
  const long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

/// Creates a unique temporary file beside `path` with the mode an ordinary creation
/// would give and registers it for the clean-up; -1 (errno set) when it cannot be
/// created. Its name is the final one with `.tmp` and six characters added, the final
/// name cut short where that would pass the folder's limit of a name's length.
/// `slot` is the registration (-1 when every slot is taken).
int CreateTemporary(const std::string& path, std::string& temp, int& slot) {
  constexpr std::string_view kSuffix = ".tmpXXXXXX";
  const auto [dir, leaf] = SplitLeaf(path);
  const std::size_t limit = NameLimit(path);
  if (leaf.size() > limit) {
    errno = ENAMETOOLONG;  // the final name itself could never be given
    return -1;
  }
  std::string stem = leaf.substr(0, std::min(leaf.size(), limit - kSuffix.size()));
  std::string pattern = (dir.empty() ? std::string() : JoinPath(dir, "")) + stem;
  pattern += kSuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  SignalBlock block;
  int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  // mkstemp creates the file private; give it the mode an ordinary creation would.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  temp.assign(name.data());
  slot = -1;
  if (temp.size() < kPendingPathSize) {
    for (int i = 0; i < kPendingSlots; ++i) {
      if (!gPendingTemporaries[i].used) {
        std::memcpy(gPendingTemporaries[i].path, temp.c_str(), temp.size() + 1);
        gPendingTemporaries[i].used = 1;
        slot = i;
        break;
      }
    }
  }
  return fd;
}

void ReleaseSlot(int slot) {
  if (slot >= 0) gPendingTemporaries[slot].used = 0;
}

/// The file a name leads to: a symbolic link is followed (a chain of them too, and
/// a link to a name that does not exist yet), so that the link stays and its target
/// gets the new text. False (errno set) for a chain too long or a link unreadable.
bool FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return false;
    std::string next(target.data(), static_cast<std::size_t>(n));
    if (next.empty()) {
      errno = ENOENT;
      return false;
    }
    if (next[0] != '/') {
      const std::string dir = SplitLeaf(path).first;
      if (!dir.empty()) next = JoinPath(dir, next);
    }
    path = next;
  }
  errno = ELOOP;
  return false;
}

/// Written to a temporary name and renamed into place by close(); a name that is
/// not a regular file (a terminal, /dev/null, a FIFO) is written directly.
class PosixOutput : public OutputFile {
 public:
  PosixOutput(int fd, std::string finalPath, std::string tempPath, int slot)
      : fd_(fd), final_(std::move(finalPath)), temp_(std::move(tempPath)), slot_(slot) {}
  ~PosixOutput() override { Discard(); }

  bool Close() override {
    if (done_) return ok_;
    Spill();
    done_ = true;
    if (::close(fd_) != 0) Fail(errno);
    fd_ = -1;
    if (temp_.empty()) return ok_;
    // A rename replaces only a regular file or nothing: a device, FIFO or link put
    // under the name since the file was started is left as it is.
    struct stat st;
    if (ok_ && ::lstat(final_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      NoteFailure(std::string(kNotRegularReason));
      ok_ = false;
    }
    SignalBlock block;  // the temporary is forgotten only once it has its name
    if (ok_ && ::rename(temp_.c_str(), final_.c_str()) != 0) Fail(errno);
    if (!ok_) ::unlink(temp_.c_str());
    ReleaseSlot(slot_);
    return ok_;
  }

  void Discard() override {
    if (done_) return;
    done_ = true;
    ok_ = false;
    ::close(fd_);
    fd_ = -1;
    if (temp_.empty()) return;
    SignalBlock block;
    ::unlink(temp_.c_str());
    ReleaseSlot(slot_);
  }

 protected:
  void Append(std::string_view text) override {
    if (!done_ && ok_ && !WriteAll(fd_, text.data(), text.size())) Fail(errno);
  }

 private:
  void Fail(int errorNumber) {
    if (ok_) NoteFailure(FailureReason(errorNumber));
    ok_ = false;
  }

  int fd_;
  std::string final_;
  std::string temp_;  // empty when written directly
  int slot_;
  bool ok_ = true;
  bool done_ = false;
};

/// Reads a regular file a buffer at a time.
class PosixInput : public InputFile {
 public:
  explicit PosixInput(int fd) : fd_(fd) {}
  ~PosixInput() override { ::close(fd_); }

 protected:
  std::string_view ReadBlock() override {
    while (!eof_) {
      ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      return std::string_view(buffer_, static_cast<std::size_t>(n));
    }
    eof_ = true;
    return {};
  }

 private:
  int fd_;
  char buffer_[1 << 16];
  bool eof_ = false;
};

}  // namespace

std::unique_ptr<InputFile> PosixHost::OpenRead(const std::string& name, NulName nul, OpenError* why,
                                               std::string* reason) {
  const OpenFailure fail(why, reason);
  if (IsNullDevice(name, nul)) return MakeTextInput({});
  auto failSystem = [&fail](int errorNumber) {
    return fail(OpenError::kMissing, FailureReason(errorNumber));
  };
  const std::string exact = PathOf(name, nul);
  std::string path = folders_->ResolveExisting(exact);
  if (path.empty()) {
    // The reason the exact name gives (a missing folder, a name too long, no access).
    struct stat st;
    const int error = exact.empty() ? ENOENT : ::stat(exact.c_str(), &st) != 0 ? errno : ENOENT;
    return failSystem(error);
  }
  // A FIFO, a terminal or a device is refused before it is opened: opening a FIFO
  // blocks, reading a device may never end, and the second pass reads the file again.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return failSystem(errno);
  if (!S_ISREG(st.st_mode)) return fail(OpenError::kNotRegular, kNotRegularReason);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return failSystem(errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(OpenError::kNotRegular, kNotRegularReason);
  }
  return std::make_unique<PosixInput>(fd);
}

std::unique_ptr<OutputFile> PosixHost::Create(const std::string& name, NulName nul,
                                              std::string* reason) {
  if (reason != nullptr) reason->clear();
  if (IsNullDevice(name, nul)) return MakeNullOutput();
  auto fail = [reason](int errorNumber) {
    if (reason != nullptr) *reason = FailureReason(errorNumber);
    return nullptr;
  };
  std::string path = folders_->CreationPath(PathOf(name, nul));
  if (path.empty()) return fail(ENOENT);
  // A link keeps pointing where it did: the file it leads to takes the new text.
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode)) {
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* real = ::realpath(path.c_str(), nullptr);
      if (real == nullptr) return fail(errno);
      path = real;
      std::free(real);
    }
  } else if (!exists && !FollowLinks(path)) {
    return fail(errno);  // a link to a name not there yet names the file it creates
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or FIFO is written in place, never replaced (a directory fails to
    // open); a FIFO without a reader fails at once instead of blocking.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixOutput>(fd, path, std::string(), -1);
  }
  std::string temp;
  int slot = -1;
  int fd = CreateTemporary(path, temp, slot);
  if (fd < 0) return fail(errno);
  folders_->Changed(path);
  return std::make_unique<PosixOutput>(fd, path, temp, slot);
}

namespace {

/// What a name reaches: an existing file by its device and inode; a file not there
/// yet by its folder's device and inode and its own last component.
struct FileKey {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string leaf;

  bool operator==(const FileKey& other) const {
    return exists == other.exists && dev == other.dev && ino == other.ino && leaf == other.leaf;
  }
};

}  // namespace

bool PosixHost::SameFile(const std::string& a, const std::string& b, NulName nul) {
  if (IsNullDevice(a, nul) || IsNullDevice(b, nul)) return false;
  auto keyOf = [this, nul](const std::string& name) {
    FileKey key;
    struct stat st;
    const std::string existing = folders_->ResolveExisting(PathOf(name, nul));
    if (!existing.empty() && ::stat(existing.c_str(), &st) == 0) {
      key.exists = true;
      key.dev = st.st_dev;
      key.ino = st.st_ino;
      return key;
    }
    std::string path = folders_->CreationPath(PathOf(name, nul));
    FollowLinks(path);  // a dangling link names the file it would create
    auto [dir, leaf] = SplitLeaf(path);
    key.leaf = leaf;
    if (::stat(dir.empty() ? "." : dir.c_str(), &st) == 0) {
      key.dev = st.st_dev;
      key.ino = st.st_ino;
    } else {
      key.leaf = path;  // no folder to tell them apart by: the names as written
    }
    return key;
  };
  return keyOf(a) == keyOf(b);
}

void PosixHost::HoldStopSignals() {
  if (holds_++ > 0) return;
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  ::sigprocmask(SIG_BLOCK, &set, &heldMask_);
}

void PosixHost::ReleaseStopSignals() {
  if (holds_ == 0 || --holds_ > 0) return;
  ::sigprocmask(SIG_SETMASK, &heldMask_, nullptr);
}

void PosixHost::ConsoleWrite(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) consoleFailed_ = true;
}

bool PosixHost::FlushConsole() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) consoleFailed_ = true;
  return !consoleFailed_;
}

void PosixHost::ErrorWrite(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

bool PosixHost::ConsoleInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::string PosixHost::MakeScratchDirectory(std::string* reason) {
  if (reason != nullptr) reason->clear();
  std::string root;
  if (!EnvironmentVariable("TMPDIR", root) || root.empty()) root = "/tmp";
  std::string pattern = JoinPath(root, "zarnasm-XXXXXX");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  SignalBlock block;
  if (::mkdtemp(name.data()) == nullptr) {  // mode 0700: private to the user
    if (reason != nullptr) *reason = WithReason(pattern, FailureReason(errno));
    return {};
  }
  std::string dir = name.data();
  if (!gScratchDirectory.used && dir.size() < kPendingPathSize) {
    std::memcpy(gScratchDirectory.path, dir.c_str(), dir.size() + 1);
    gScratchDirectory.used = 1;
  }
  return dir;
}

void PosixHost::RemoveScratchDirectory(const std::string& dir) {
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string entry = e->d_name;
      if (entry != "." && entry != "..") ::unlink(JoinPath(dir, entry).c_str());
    }
    ::closedir(d);
  }
  SignalBlock block;
  ::rmdir(dir.c_str());
  if (gScratchDirectory.used && dir == gScratchDirectory.path) gScratchDirectory.used = 0;
}

bool PosixHost::ConsoleReadLine(std::string& line) {
  std::fflush(stdout);
  line.clear();
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

namespace {

/// SOURCE_DATE_EPOCH when it is set and not empty, else nullptr.
const char* EpochSetting() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  return epoch != nullptr && *epoch != 0 ? epoch : nullptr;
}

/// The instant of a SOURCE_DATE_EPOCH value in UTC: false unless it is a non-negative
/// decimal number of seconds (digits only) that the calendar can hold.
bool EpochTime(const char* epoch, std::tm& result) {
  std::time_t seconds = 0;
  constexpr std::time_t kLimit = std::numeric_limits<std::time_t>::max() / 10 - 9;
  for (const char* p = epoch; *p != 0; ++p) {
    if (*p < '0' || *p > '9' || seconds > kLimit) return false;
    seconds = seconds * 10 + (*p - '0');
  }
  return ::gmtime_r(&seconds, &result) != nullptr;
}

}  // namespace

std::tm PosixHost::Now() {
  std::tm result{};
  if (const char* epoch = EpochSetting(); epoch != nullptr && EpochTime(epoch, result)) {
    return result;
  }
  std::time_t t = std::time(nullptr);
  ::localtime_r(&t, &result);
  return result;
}

std::string PosixHost::ClockFault() {
  const char* epoch = EpochSetting();
  std::tm unused{};
  if (epoch == nullptr || EpochTime(epoch, unused)) return {};
  return std::string("SOURCE_DATE_EPOCH is not a non-negative decimal number of seconds: '") +
         epoch + "'";
}

bool PosixHost::RemoveFile(const std::string& name, NulName nul, std::string* reason) {
  if (IsNullDevice(name, nul)) return true;
  const std::string path = PathOf(name, nul);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  folders_->Changed(path);
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (reason != nullptr) *reason = FailureReason(errno);
  return false;
}

bool PosixHost::ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool PosixHost::EnvironmentVariable(const std::string& name, std::string& value) {
  const char* text = std::getenv(name.c_str());
  if (text == nullptr) return false;
  value = text;
  return true;
}

std::string PosixHost::ExistingName(const std::string& name, NulName nul) {
  if (IsNullDevice(name, nul)) return name;
  return folders_->ResolveExisting(PathOf(name, nul));
}

PosixHost::PosixHost() : folders_(std::make_unique<FolderCache>()) {
  // A closed pipe on standard output is a failed console write, not the end of the run.
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndDie;
  sigemptyset(&action.sa_mask);
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the run stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

PosixHost::~PosixHost() {
  while (holds_ > 0) ReleaseStopSignals();
  std::fflush(stdout);
}

std::vector<std::string> PosixHost::ListFiles(const std::string& dir, std::size_t limit) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path root = dir.empty() ? fs::path(".") : fs::path(dir);
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    out.push_back(it->path().string());
    if (out.size() >= limit) break;
  }
  return out;
}

}  // namespace zarn
