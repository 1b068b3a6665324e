#include "host/memory_host.h"

namespace zarn {

namespace {

bool Marked(const std::map<std::string, bool>& marks, const std::string& name,
            const std::string& path) {
  for (const std::string* key : {&name, &path}) {
    auto it = marks.find(*key);
    if (it != marks.end() && it->second) return true;
  }
  return false;
}

/// Writes straight into the host's map entry; std::map keeps the entry in place.
class MemoryOutput : public OutputFile {
 public:
  MemoryOutput(std::string& target, bool failClose)
      : OutputFile(Buffering::kEachWrite), target_(target), failClose_(failClose) {}

  bool close() override {
    if (!closed_) {
      closed_ = true;
      result_ = !failClose_;
    }
    return result_;
  }

 protected:
  void append(std::string_view text) override {
    if (!closed_) target_.append(text);
  }

 private:
  std::string& target_;
  bool failClose_;
  bool closed_ = false;
  bool result_ = true;
};

}  // namespace

MemoryHost::MemoryHost() {
  clock.tm_year = 2026 - 1900;
  clock.tm_mon = 11;
  clock.tm_mday = 21;
  clock.tm_hour = 10;
  clock.tm_min = 52;
  clock.tm_sec = 0;
  clock.tm_wday = 1;
  clock.tm_yday = 354;
}

namespace {

/// The entry of `files` that openRead reads for `name`.
std::map<std::string, std::string>::const_iterator FindFile(
    const std::map<std::string, std::string>& files, const std::string& name) {
  std::string path = HostPathName(name);
  auto it = files.find(path);
  if (it != files.end()) return it;
  for (auto f = files.begin(); f != files.end(); ++f) {
    if (SameNameIgnoringCase(HostPathName(f->first), path)) return f;
  }
  return files.end();
}

}  // namespace

std::unique_ptr<InputFile> MemoryHost::openRead(const std::string& name) {
  if (IsNullDeviceName(name)) return MakeTextInput({});
  auto it = FindFile(files, name);
  if (it == files.end()) return nullptr;
  return MakeTextInput(it->second);
}

std::string MemoryHost::existingName(const std::string& name) {
  if (IsNullDeviceName(name)) return name;
  auto it = FindFile(files, name);
  return it == files.end() ? std::string() : it->first;
}

std::unique_ptr<OutputFile> MemoryHost::create(const std::string& name) {
  if (IsNullDeviceName(name)) return MakeNullOutput();
  std::string path = HostPathName(name);
  if (Marked(unwritable, name, path)) return nullptr;
  std::string& target = files[path];
  target.clear();
  return std::make_unique<MemoryOutput>(target, Marked(unclosable, name, path));
}

bool MemoryHost::replaceFile(const std::string& name, std::string_view data) {
  if (IsNullDeviceName(name)) return true;
  std::string path = HostPathName(name);
  if (Marked(unwritable, name, path)) return false;
  files[path] = std::string(data);
  return true;
}

void MemoryHost::consoleWrite(std::string_view text) { console.append(text); }

bool MemoryHost::consoleReadLine(std::string& line) {
  if (consoleInput.empty()) return false;
  line = std::move(consoleInput.front());
  consoleInput.pop_front();
  return true;
}

}  // namespace zarn
