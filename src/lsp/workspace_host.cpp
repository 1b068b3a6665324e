/*
 * Answers an assembly's file requests from the editor's open buffers first and asks the host below
 * only for names without one. OpenRead and ExistingName look names up through HostPathName, so
 * spellings it maps together reach the same buffer. Whatever is written goes to a sink that
 * reports success.
 */
#include "lsp/workspace_host.h"

namespace zarn::lsp {

namespace {

/// An output nobody reads.
class DroppedOutput final : public OutputFile {
 public:
  bool Close() override { return true; }
  void Discard() override {}

 private:
  void Append(std::string_view) override {}
};

/// A buffer read in place: one block, the whole text.
class BufferInput final : public InputFile {
 public:
  explicit BufferInput(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}

 private:
  std::string_view ReadBlock() override {
    // The text goes out once; the empty view after it marks the end of input.
    if (given_) return {};
    given_ = true;
    return *text_;
  }
  // Shared ownership keeps the returned view valid even if the map entry is replaced meanwhile.
  std::shared_ptr<const std::string> text_;
  bool given_ = false;
};

}  // namespace

std::unique_ptr<InputFile> WorkspaceHost::OpenRead(const std::string& name, NulName nul,
                                                   OpenError* why, std::string* reason) {
  if (IsNullDevice(name, nul)) return MakeTextInput("");
  auto it = buffers.find(HostPathName(name));
  if (it != buffers.end()) return std::make_unique<BufferInput>(it->second);
  return files_.OpenRead(name, nul, why, reason);
}

std::unique_ptr<OutputFile> WorkspaceHost::Create(const std::string&, NulName, std::string*) {
  return std::make_unique<DroppedOutput>();
}

bool WorkspaceHost::SameFile(const std::string& a, const std::string& b, NulName nul) {
  if (IsNullDevice(a, nul) || IsNullDevice(b, nul)) return false;
  return HostPathName(a) == HostPathName(b);
}

std::tm WorkspaceHost::Now() {
  // The clock goes only into outputs that are dropped: a fixed one keeps runs alike.
  std::tm t{};
  // Years count from 1900 and tm_mon stays 0: midnight, 1 January 2000.
  t.tm_year = 100;
  t.tm_mday = 1;
  return t;
}

std::string WorkspaceHost::ExistingName(const std::string& name, NulName nul) {
  if (buffers.count(HostPathName(name)) != 0) return name;
  return files_.ExistingName(name, nul);
}

bool WorkspaceHost::Read(const std::string& name, std::string& text) {
  // Looked up without HostPathName, so the name must already be spelled like the map's keys.
  auto it = buffers.find(name);
  if (it != buffers.end()) {
    text = *it->second;
    return true;
  }
  std::unique_ptr<InputFile> file = files_.OpenRead(name, NulName::kOrdinary, nullptr);
  if (!file) return false;
  text.clear();
  std::string line;
  while (file->ReadLine(line)) {
    text += line;
    // Added after the last line too, so file text that is not empty ends in a newline.
    text += '\n';
  }
  return true;
}

}  // namespace zarn::lsp
