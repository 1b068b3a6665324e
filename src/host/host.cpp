// The parts of the host seam shared by every host: column tracking of output files,
// the name rules, in-memory text input and the null sink.
#include "host/host.h"

#include <algorithm>
#include <utility>

namespace zarn {

OutputFile::OutputFile(Buffering buffering)
    : capacity_(buffering == Buffering::kEachWrite ? 0 : kBufferSize),
      buffer_(new char[capacity_]),
      null_(buffering == Buffering::kNull) {}

int OutputFile::NextOutputColumn() const {
  return static_cast<int>(ColumnAfter(spilledColumn_, std::string_view(buffer_.get(), used_))) + 1;
}

std::size_t OutputFile::ColumnAfter(std::size_t column, std::string_view text) {
  std::size_t lastEnd = text.rfind('\n');
  return lastEnd == std::string_view::npos ? column + text.size() : text.size() - lastEnd - 1;
}

void OutputFile::spill() {
  if (used_ == 0) return;
  std::string_view text(buffer_.get(), used_);
  spilledColumn_ = ColumnAfter(spilledColumn_, text);
  append(text);
  used_ = 0;
}

void OutputFile::makeRoom(std::string_view& text) {
  spill();
  if (text.size() <= capacity_) return;
  spilledColumn_ = ColumnAfter(spilledColumn_, text);
  append(text);
  text = {};
}

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class TextInput : public InputFile {
 public:
  explicit TextInput(std::string data) : data_(std::move(data)) {}

  bool atEnd() override { return pos_ >= data_.size(); }

  bool readLine(std::string& line) override {
    if (atEnd()) return false;
    std::size_t end = data_.find('\n', pos_);
    std::size_t next = end == std::string::npos ? data_.size() : end + 1;
    if (end == std::string::npos) end = data_.size();
    // The CR of a CRLF pair is not part of the line.
    if (end > pos_ && data_[end - 1] == '\r' && end < data_.size()) --end;
    line.assign(data_, pos_, std::min(end - pos_, kLineLimit));
    pos_ = next;
    return true;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

class NullOutput : public OutputFile {
 public:
  NullOutput() : OutputFile(Buffering::kNull) {}
  bool close() override { return true; }
  void discard() override {}

 protected:
  void append(std::string_view) override {}
};

}  // namespace

bool IsNullDeviceName(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string_view base = last.substr(0, last.find('.'));
  return SameNameIgnoringCase(base, "NUL");
}

std::string HostPathName(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::unique_ptr<InputFile> MakeTextInput(std::string data) {
  return std::make_unique<TextInput>(std::move(data));
}

std::unique_ptr<OutputFile> MakeNullOutput() { return std::make_unique<NullOutput>(); }

}  // namespace zarn
