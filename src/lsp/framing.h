// The message layer of the language server: the Content-Length framing of the
// Language Server Protocol over a byte stream. Bytes come in as they arrive; whole
// message bodies come out. Nothing here knows JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::lsp {

/// Bodies longer than this are read over and dropped (a fault is reported).
inline constexpr std::size_t kMaxBody = 64u << 20;
/// A header block longer than this is dropped up to its end.
inline constexpr std::size_t kMaxHeader = 8192;

/// What one step of the reader produced.
struct Frame {
  enum class Kind { kNone, kBody, kFault };
  Kind kind = Kind::kNone;
  std::string body;   // kBody: the message body
  std::string fault;  // kFault: what was wrong (a header without Content-Length, ...)
};

class FrameReader {
 public:
  /// Appends bytes as they were read.
  void Feed(std::string_view bytes);
  /// The next body or fault in the bytes fed so far; kNone when more bytes are needed.
  Frame Next();
  /// Bytes held that no frame has taken yet (bounded by kMaxHeader + kMaxBody).
  std::size_t Pending() const { return buffer_.size() - start_; }

 private:
  void Compact();

  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t skipping_ = 0;  // bytes of a dropped body still to come
};

/// `body` with its header: "Content-Length: N\r\n\r\n" then the body.
std::string Framed(std::string_view body);

}  // namespace zarn::lsp
