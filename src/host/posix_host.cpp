// The real host over POSIX files, standard input/output and the system clock.
#include "host/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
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

/// The entry of `dir` whose name equals `component` ignoring case; the smallest such
/// name when there are several, so the choice does not depend on directory order.
bool FindIgnoringCase(const std::string& dir, const std::string& component, std::string& found) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (SameNameIgnoringCase(entry, component) && (!any || entry < found)) {
      found = entry;
      any = true;
    }
  }
  ::closedir(d);
  return any;
}

/// `path` itself when it exists, else the existing path that matches it ignoring the
/// case of each component; empty when there is none.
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
    if (!FindIgnoringCase(resolved, component, match)) return {};
    resolved = JoinPath(resolved, match);
  }
  return resolved;
}

/// The name under which a file is created: the directory part may be matched ignoring
/// case like a name to be read; the last component is kept exactly.
std::string CreationPath(const std::string& name) {
  std::string path = HostPathName(name);
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return path;
  std::string dir = path.substr(0, slash);
  if (Exists(dir)) return path;
  std::string resolved = ResolveExisting(dir);
  if (resolved.empty()) return path;
  return resolved + path.substr(slash);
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

class PosixOutput : public OutputFile {
 public:
  explicit PosixOutput(int fd) : fd_(fd) {}
  ~PosixOutput() override { close(); }

  bool close() override {
    if (fd_ >= 0) {
      spill();
      if (::close(fd_) != 0) ok_ = false;
      fd_ = -1;
    }
    return ok_;
  }

 protected:
  void append(std::string_view text) override {
    if (fd_ >= 0 && ok_ && !WriteAll(fd_, text.data(), text.size())) ok_ = false;
  }

 private:
  int fd_;
  bool ok_ = true;
};

}  // namespace

std::unique_ptr<InputFile> PosixHost::openRead(const std::string& name) {
  if (IsNullDeviceName(name)) return MakeTextInput({});
  std::string path = ResolveExisting(HostPathName(name));
  if (path.empty()) return nullptr;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::string data;
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return nullptr;
    }
    if (n == 0) break;
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return MakeTextInput(std::move(data));
}

std::unique_ptr<OutputFile> PosixHost::create(const std::string& name) {
  if (IsNullDeviceName(name)) return MakeNullOutput();
  std::string path = CreationPath(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutput>(fd);
}

bool PosixHost::replaceFile(const std::string& name, std::string_view data) {
  if (IsNullDeviceName(name)) return true;
  std::string path = CreationPath(name);
  std::vector<char> temp(path.begin(), path.end());
  const char suffix[] = ".tmpXXXXXX";
  temp.insert(temp.end(), suffix, suffix + sizeof suffix);  // with the final NUL
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file private; give it the mode an ordinary creation would.
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  ok = WriteAll(fd, data.data(), data.size()) && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.data(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.data());
  return ok;
}

void PosixHost::consoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void PosixHost::errorWrite(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

bool PosixHost::consoleReadLine(std::string& line) {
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

std::tm PosixHost::now() {
  std::tm result{};
  if (const char* epoch = EpochSetting(); epoch != nullptr && EpochTime(epoch, result)) {
    return result;
  }
  std::time_t t = std::time(nullptr);
  ::localtime_r(&t, &result);
  return result;
}

std::string PosixHost::clockFault() {
  const char* epoch = EpochSetting();
  std::tm unused{};
  if (epoch == nullptr || EpochTime(epoch, unused)) return {};
  return std::string("SOURCE_DATE_EPOCH is not a non-negative decimal number of seconds: '") +
         epoch + "'";
}

std::string PosixHost::existingName(const std::string& name) {
  if (IsNullDeviceName(name)) return name;
  return ResolveExisting(HostPathName(name));
}

PosixHost::~PosixHost() { std::fflush(stdout); }

}  // namespace zarn
