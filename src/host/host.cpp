// The parts of the host seam shared by every host: column tracking of output files,
// the name rules, in-memory text input and the null sink.
#include "host/host.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zarn {

// A capacity of 0 for kEachWrite makes every non-empty Write go through MakeRoom straight to
// Append. The null device keeps a full-size buffer, so its writes stay plain copies and its column
// is still counted.
OutputFile::OutputFile(Buffering buffering)
    : capacity_(buffering == Buffering::kEachWrite ? 0 : kBufferSize),
      buffer_(new char[capacity_]),
      null_(buffering == Buffering::kNull) {}

int OutputFile::NextOutputColumn() const {
  // With 3 characters spilled on the current line, a buffer of "ab" gives column 6; a buffer of
  // "ab\ncd" gives 3, since the LF makes the spilled count irrelevant.
  return static_cast<int>(ColumnAfter(spilledColumn_, std::string_view(buffer_.get(), used_))) + 1;
}

std::size_t OutputFile::ColumnAfter(std::size_t column, std::string_view text) {
  std::size_t lastEnd = text.rfind('\n');
  return lastEnd == std::string_view::npos ? column + text.size() : text.size() - lastEnd - 1;
}

void OutputFile::Spill() {
  if (used_ == 0) return;
  std::string_view text(buffer_.get(), used_);
  spilledColumn_ = ColumnAfter(spilledColumn_, text);
  Append(text);
  // Reset only after Append has returned, because `text` is a view into this buffer.
  used_ = 0;
}

// Spilling first keeps the output in order. A text that now fits is left in `text` for Write to
// copy; a larger one bypasses the buffer, and the emptied `text` tells Write that nothing remains.
void OutputFile::MakeRoom(std::string_view& text) {
  Spill();
  if (text.size() <= capacity_) return;
  spilledColumn_ = ColumnAfter(spilledColumn_, text);
  Append(text);
  text = {};
}

bool Host::ReplaceFile(const std::string& name, NulName nul, std::string_view data,
                       std::string* reason) {
  std::unique_ptr<OutputFile> file = Create(name, nul, reason);
  if (!file) return false;
  file->Write(data);
  if (file->Close()) return true;
  // Create fills in `reason` for its own failure; a failed write or close is known only to the
  // file, so it is fetched here before the file is destroyed.
  if (reason != nullptr) *reason = file->WhyFailed();
  return false;
}

bool InputFile::Refill() {
  const std::string_view block = ReadBlock();
  next_ = block.data();
  end_ = block.data() + block.size();
  return !block.empty();
}

std::string InputFile::ReadRest() {
  std::string rest;
  do {
    if (next_ != end_) rest.append(next_, static_cast<std::size_t>(end_ - next_));
    next_ = end_;
  } while (Refill());
  return rest;
}

bool InputFile::GatherLine(std::string_view& line) {
  if (next_ == end_ && !Refill()) return false;
  // The pieces must be copied because the next ReadBlock invalidates the current block. Clearing
  // comes after the end check, so a false return leaves `line` as it was.
  gathered_.clear();
  std::size_t length = 0;  // of the line as it is in the file
  char last = 0;
  for (;;) {
    const std::size_t available = static_cast<std::size_t>(end_ - next_);
    const char* lf = static_cast<const char*>(std::memchr(next_, '\n', available));
    const std::size_t n = lf == nullptr ? available : static_cast<std::size_t>(lf - next_);
    // Characters past the limit are read over and dropped.
    if (gathered_.size() < kLineLimit) {
      gathered_.append(next_, std::min(n, kLineLimit - gathered_.size()));
    }
    // Kept across blocks: when a CR ends one block and its LF starts the next, n is 0 there and
    // `last` still holds the CR.
    if (n > 0) last = next_[n - 1];
    // Dropped characters count too. For 4096 characters plus CR LF, length is 4097 and the CR was
    // never stored, so removing one more would lose a real character.
    length += n;
    next_ += n;
    if (lf != nullptr) {
      ++next_;
      // The CR of a CRLF pair is not part of the line.
      if (last == '\r' && length <= kLineLimit) gathered_.pop_back();
      break;
    }
    if (!Refill()) break;  // a last line without a line end
  }
  line = gathered_;
  return true;
}

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// The whole text is one block.
class TextInput : public InputFile {
 public:
  explicit TextInput(std::string data) : data_(std::move(data)) {}

 protected:
  std::string_view ReadBlock() override {
    if (handedOut_) return {};
    handedOut_ = true;
    return data_;
  }

 private:
  std::string data_;
  bool handedOut_ = false;
};

class NullOutput : public OutputFile {
 public:
  NullOutput() : OutputFile(Buffering::kNull) {}
  bool Close() override { return true; }
  void Discard() override {}

 protected:
  void Append(std::string_view) override {}
};

}  // namespace

// Returning a string copies the text, as strerror may reuse its storage on a later call.
std::string FailureReason(int errorNumber) { return std::strerror(errorNumber); }

std::string WithReason(std::string_view message, std::string_view reason) {
  std::string text(message);
  if (!reason.empty()) {
    text += ": ";
    text += reason;
  }
  return text;
}

// "dir/nul.txt" is cut to "nul.txt", then "nul", and matches; "NUL/x" does not, as only the last
// component counts.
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

// Only ASCII letters are folded, whatever the locale; other bytes, such as those of UTF-8 letters,
// must match exactly.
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
