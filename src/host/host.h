// The one seam between the assembler and the outside world: files, console, clock.
// The real host maps it to POSIX; tests use MemoryHost. Nothing else in the
// assembler touches the file system, the terminal or the clock.
#pragma once

#include <cstddef>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn {

/// Characters of a line past this many are read over and dropped, so that memory
/// stays bounded on a file without line ends; every reader uses far fewer.
inline constexpr std::size_t kLineLimit = 4096;

/// A text file opened for reading. Lines end at LF or CRLF (the CR is not part of
/// the line); a last line without a line end is still a line. Every byte, NUL
/// included, is an ordinary character. A file is read as it is consumed, so memory
/// does not grow with its size.
///
/// The lines are cut here, once for every host: a host hands over the file in
/// blocks (ReadBlock), and a line lying whole in the current block is returned as a
/// view into it, with no copy and no call through the host.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  virtual ~InputFile() = default;

  /// True when no further line can be read (an empty file is at its end at once).
  bool AtEnd() { return next_ == end_ && !Refill(); }

  /// The next line without its terminator, at most kLineLimit characters; false
  /// (line untouched) at the end. The view stays valid until the next call on this
  /// file.
  bool NextLine(std::string_view& line) {
    // Nearly every line lies whole in the block and is shorter than the limit.
    const std::size_t available = static_cast<std::size_t>(end_ - next_);
    if (available != 0) {
      const char* lf = static_cast<const char*>(std::memchr(next_, '\n', available));
      if (lf != nullptr && static_cast<std::size_t>(lf - next_) <= kLineLimit) {
        std::size_t n = static_cast<std::size_t>(lf - next_);
        if (n > 0 && lf[-1] == '\r') --n;  // the CR of a CRLF pair
        line = std::string_view(next_, n);
        next_ = lf + 1;
        return true;
      }
    }
    return GatherLine(line);
  }

  /// The unread characters of the current block: what NextLine would cut its next
  /// line from without reading further (empty before the first read and at a block's
  /// end). With consume, a reader may take a line from here without a copy.
  std::string_view Buffered() const {
    return std::string_view(next_, static_cast<std::size_t>(end_ - next_));
  }
  /// Marks the first `n` characters of buffered() as read.
  void Consume(std::size_t n) { next_ += n; }

  /// The rest of the file byte for byte, line ends included (for binary inputs);
  /// the file is then at its end.
  std::string ReadRest();

  /// As NextLine, with the line copied into `line`.
  bool ReadLine(std::string& line) {
    std::string_view view;
    if (!NextLine(view)) return false;
    line.assign(view);
    return true;
  }

 protected:
  /// The next block of the file: at least one byte, valid until the next call; empty
  /// at the end of the file (or when it cannot be read further), and from then on.
  virtual std::string_view ReadBlock() = 0;

 private:
  /// Makes the next block current; false at the end of the file.
  bool Refill();
  /// The slow path of NextLine: a line running past the block, or longer than the
  /// limit, is gathered into `gathered_`.
  bool GatherLine(std::string_view& line);

  const char* next_ = nullptr;  // the unread part of the current block
  const char* end_ = nullptr;
  std::string gathered_;
};

/// A text file being written. Tracks the column of the current line for
/// NextOutputColumn. Output is collected in one buffer per file and handed to the
/// host in large blocks, so a write is a copy and no call through the host. The text
/// goes to a temporary name beside the final one: close() puts the complete file
/// under its name, discard() removes it, and the file under the final name is
/// untouched until close() succeeds.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  /// Appends text; a '\n' inside it ends the current line.
  void Write(std::string_view text) {
    if (text.size() > capacity_ - used_) {
      MakeRoom(text);
      if (text.empty()) return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Write(char c) {
    if (used_ == capacity_) {
      Write(std::string_view(&c, 1));
      return;
    }
    buffer_[used_++] = c;
  }
  /// Ends the current line (writes LF).
  void EndLine() { Write('\n'); }
  /// Characters already written on the current line, plus 1.
  int NextOutputColumn() const;
  /// True for the null device: what is written is counted for the column and
  /// dropped, so a writer may skip composing text nobody reads.
  bool IsNull() const { return null_; }
  /// Flushes, closes and puts the file under its name; false when it could not be
  /// written completely (then nothing is put under the name, and WhyFailed() says
  /// why). Calling it again does nothing and returns the first answer.
  virtual bool Close() = 0;
  /// The system's reason why the file could not be written or put under its name
  /// (see FailureReason); empty while nothing has failed.
  const std::string& WhyFailed() const { return failureReason_; }
  /// Removes the unfinished file; the final name keeps what it had. Nothing after
  /// close(). An output dropped without close() is discarded.
  virtual void Discard() = 0;

 protected:
  /// How a file takes its text: in large blocks, at every write (an output that
  /// must show each write at once), or not at all (the null device).
  enum class Buffering { kBlocks, kEachWrite, kNull };
  explicit OutputFile(Buffering buffering = Buffering::kBlocks);
  /// Receives the buffered text in order, in blocks.
  virtual void Append(std::string_view text) = 0;
  /// Hands the buffered text to append(); close() calls it before closing.
  void Spill();
  /// Keeps the first reason of a failure for WhyFailed().
  void NoteFailure(std::string reason) {
    if (failureReason_.empty()) failureReason_ = std::move(reason);
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;

  /// Spills the buffer; a text larger than the buffer goes to append() directly
  /// and `text` is left empty.
  void MakeRoom(std::string_view& text);

  /// The column after `text` when it is written at column `column` + 1.
  static std::size_t ColumnAfter(std::size_t column, std::string_view text);

  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t spilledColumn_ = 0;  // characters of the current line before the buffer
  bool null_;
  std::string failureReason_;
};

/// Why OpenRead gave no file.
enum class OpenError {
  kNone,
  kMissing,     // no such file (or it cannot be opened)
  kNotRegular,  // a directory, a FIFO, a device: read once it could not be read again
};

/// Where a host's OpenRead tells why it failed, each place optional; both say "no
/// failure" from the start. Called with a failure, it records it and gives the null
/// file OpenRead returns.
class OpenFailure {
 public:
  OpenFailure(OpenError* why, std::string* reason) : why_(why), reason_(reason) {
    if (why_ != nullptr) *why_ = OpenError::kNone;
    if (reason_ != nullptr) reason_->clear();
  }
  std::nullptr_t operator()(OpenError error, std::string_view text) const {
    if (why_ != nullptr) *why_ = error;
    if (reason_ != nullptr) reason_->assign(text);
    return nullptr;
  }

 private:
  OpenError* why_;
  std::string* reason_;
};

/// How a name whose last component has the base name NUL (before the first '.',
/// any case), and a '\' in it, are taken. The dialogue's name grammar, and the names written inside
/// a source, reserve it for the null device; a path typed as an option or to the linker is an
/// ordinary file name.
enum class NulName {
  kNullDevice,  // reads as an empty file, writes nothing, creates nothing; '\' is '/'
  kOrdinary,    // a file like any other, its name used as typed
};

class Host {
 public:
  virtual ~Host() = default;

  /// Opens a file for reading; nullptr when it cannot be opened, with the kind of
  /// failure in `why` and its text (see FailureReason) in `reason` when given. Only
  /// regular files are read. Under NulName::kNullDevice a name whose last component
  /// has the base name NUL reads as an empty file, and a '\' in the name is a path
  /// separator; under NulName::kOrdinary the name is used as typed. When the exact name does not
  /// exist, a name matching it ignoring case, component by component, is used.
  virtual std::unique_ptr<InputFile> OpenRead(const std::string& name, NulName nul,
                                              OpenError* why = nullptr,
                                              std::string* reason = nullptr) = 0;

  /// Starts a file for writing (see OutputFile); nullptr when it cannot be created,
  /// with the reason (see FailureReason) in `reason` when given. Under
  /// NulName::kNullDevice the base name NUL gives a sink that swallows everything
  /// and creates nothing.
  virtual std::unique_ptr<OutputFile> Create(const std::string& name, NulName nul,
                                             std::string* reason = nullptr) = 0;

  /// True when the names `a` and `b` (as OpenRead and create take them, both under
  /// `nul`) reach the same file: the same existing file, or, for a file not there
  /// yet, the same name in the same folder however either is spelt (`./x`, `sub/../x`,
  /// an absolute path, a link). The null device is never the same as anything.
  virtual bool SameFile(const std::string& a, const std::string& b, NulName nul) = 0;

  /// Puts `data` under the name `name` through create() and close(), the one way
  /// every output is written; false, with the reason in `reason` when given, when it
  /// cannot. Used for the scratch files and the make rule.
  bool ReplaceFile(const std::string& name, NulName nul, std::string_view data,
                   std::string* reason = nullptr);

  /// Removes the regular file `name` (an output an earlier run left); true when it is
  /// gone or was never there, false with the reason in `reason` when given. Anything
  /// but a regular file (the null device, a device, a FIFO, a link) stays.
  virtual bool RemoveFile(const std::string& name, NulName nul, std::string* reason = nullptr) = 0;

  /// Console output (standard output), no line end added.
  virtual void ConsoleWrite(std::string_view text) = 0;
  /// Writes out what the console holds; false when any console write so far failed.
  virtual bool FlushConsole() = 0;
  /// Error output (standard error), no line end added. Diagnostics for editors and
  /// logs go here, apart from the console text.
  virtual void ErrorWrite(std::string_view text) = 0;
  /// Reads one console line (without its terminator); false when input has ended.
  virtual bool ConsoleReadLine(std::string& line) = 0;
  /// True when the console input is a terminal, where a person types the replies.
  virtual bool ConsoleInputIsTerminal() = 0;

  /// Makes a new directory for the scratch files of one run, which only its owner can
  /// enter: a unique name in the directory TMPDIR names (/tmp when TMPDIR is unset or
  /// empty). Returns its name; empty when it cannot be made, with the name tried and
  /// the reason in `reason` when given ("/tmp/zarnasm-XXXXXX: Permission denied").
  virtual std::string MakeScratchDirectory(std::string* reason = nullptr) = 0;
  /// Removes the files in the directory `dir` that MakeScratchDirectory made, then
  /// `dir` itself. Reports nothing: what cannot be removed stays.
  virtual void RemoveScratchDirectory(const std::string& dir) = 0;

  /// The date and time of day of the run: local time, or, when the environment
  /// variable SOURCE_DATE_EPOCH is set, that instant in UTC.
  virtual std::tm Now() = 0;

  /// Empty when now() can be trusted; otherwise the reason, for example that
  /// SOURCE_DATE_EPOCH is set to something other than a non-negative decimal number
  /// of seconds. An empty SOURCE_DATE_EPOCH counts as unset.
  virtual std::string ClockFault() = 0;

  /// Holds the signals that stop a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT) until the
  /// matching ReleaseStopSignals(). The outputs of a run are put in place one after
  /// another in between, so that a stopped run leaves them all old or all new; a
  /// signal that came meanwhile takes effect at the release. Holds nest.
  virtual void HoldStopSignals() = 0;
  virtual void ReleaseStopSignals() = 0;
  /// True when standard error is a terminal (for colours).
  virtual bool ErrorIsTerminal() = 0;

  /// The value of the environment variable `name`; false when it is not set.
  virtual bool EnvironmentVariable(const std::string& name, std::string& value) = 0;

  /// The name under which OpenRead finds `name`: `name` itself when it exists, else
  /// the name matching it ignoring case; empty when there is none. The null device
  /// is returned as it was written.
  virtual std::string ExistingName(const std::string& name, NulName nul) = 0;

  /// The regular files below the directory `dir` ("" is the current one), at any
  /// depth but inside folders whose name begins with '.', at most `limit` of them,
  /// as names OpenRead takes. A host that cannot list gives none.
  virtual std::vector<std::string> ListFiles(const std::string& dir, std::size_t limit) {
    (void)dir;
    (void)limit;
    return {};
  }
};

/// The reason a host gives for a failed open, create, write or rename: the system's
/// own words for the error (as strerror words them: "No such file or directory",
/// "Permission denied", "No space left on device", "File name too long"), or the
/// host's own for a refusal of its making ("not a regular file"). Messages append
/// it after a colon; see WithReason.
std::string FailureReason(int errorNumber);

/// `message` followed by ": " and `reason`; `message` alone when `reason` is empty.
std::string WithReason(std::string_view message, std::string_view reason);

/// The reason given for a name that exists and is no regular file where one is
/// needed (a directory, a FIFO or a device to be read).
inline constexpr std::string_view kNotRegularReason = "not a regular file";

/// The stop signals held for one scope (see Host::HoldStopSignals).
class StopSignalsHeld {
 public:
  explicit StopSignalsHeld(Host& host) : host_(host) { host_.HoldStopSignals(); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
  ~StopSignalsHeld() { host_.ReleaseStopSignals(); }

 private:
  Host& host_;
};

/// True when the last path component of `name` has the base name NUL (before the
/// first '.'), compared ignoring case.
bool IsNullDeviceName(std::string_view name);

/// True when `name`, taken under `nul`, is the null device.
inline bool IsNullDevice(std::string_view name, NulName nul) {
  return nul == NulName::kNullDevice && IsNullDeviceName(name);
}

/// `name` with every '\' taken as the path separator '/'.
std::string HostPathName(std::string_view name);

/// True when `a` and `b` are equal with the letters a..z and A..Z compared ignoring case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

/// A text file whose content is `data`, split into lines at LF and CRLF.
std::unique_ptr<InputFile> MakeTextInput(std::string data);

/// An output file that swallows everything (the null device).
std::unique_ptr<OutputFile> MakeNullOutput();

}  // namespace zarn
