/*
 * Cuts a stream of bytes into message bodies by their Content-Length headers and puts that header
 * on outgoing bodies. Feed appends to one buffer and Next takes at most one frame from it, moving
 * `start_` past what was used; the caller repeats Next until it returns kNone. A body too large to
 * hold is not buffered: Next sets `skipping_`, and later Feed calls discard that many bytes before
 * they store more. Bad headers come back as faults, and reading goes on behind them.
 */
#include "lsp/framing.h"

#include <algorithm>
#include <cctype>

namespace zarn::lsp {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

/// The Content-Length of a header block (its lines without the blank line that ends
/// it); false when it has none or a value that is no decimal number.
bool ContentLength(std::string_view header, std::size_t& length, bool& tooLong) {
  bool found = false;
  tooLong = false;
  while (!header.empty()) {
    std::size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (Lower(TrimBlanks(line.substr(0, colon))) != "content-length") continue;
    std::string_view value = TrimBlanks(line.substr(colon + 1));
    // Eighteen digits fit a 64-bit size_t, so the sum below cannot overflow there. A longer run of
    // digits is reported apart as `tooLong`, because it is a number and not a malformed value.
    if (value.empty() || value.size() > 18) {
      tooLong = value.size() > 18 && std::all_of(value.begin(), value.end(),
                                                 [](char c) { return c >= '0' && c <= '9'; });
      return false;
    }
    std::size_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // The loop goes on after a match, so of two Content-Length lines the last one counts.
    length = n;
    found = true;
  }
  return found;
}

}  // namespace

void FrameReader::Feed(std::string_view bytes) {
  if (skipping_ > 0) {
    const std::size_t n = std::min(skipping_, bytes.size());
    skipping_ -= n;
    bytes.remove_prefix(n);
  }
  buffer_.append(bytes);
}

// Erasing from the front moves the remaining bytes, so it waits until more than 4096 bytes are
// used up or nothing is left behind them.
void FrameReader::Compact() {
  if (start_ > 0 && (start_ > 4096 || start_ == buffer_.size())) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

Frame FrameReader::Next() {
  Frame frame;
  if (skipping_ > 0) return frame;
  std::string_view rest(buffer_.data() + start_, buffer_.size() - start_);
  std::size_t end = rest.find("\r\n\r\n");
  std::size_t separator = 4;
  if (end == std::string_view::npos) {
    end = rest.find("\n\n");  // a client that writes bare line ends
    separator = 2;
  }
  if (end == std::string_view::npos) {
    if (rest.size() > kMaxHeader) {
      // No end of the header in sight: drop what came and look for the next one.
      start_ = buffer_.size();
      Compact();
      frame.kind = Frame::Kind::kFault;
      frame.fault = "a header longer than " + std::to_string(kMaxHeader) + " bytes was dropped";
    }
    return frame;
  }
  if (end > kMaxHeader) {
    start_ += end + separator;
    Compact();
    frame.kind = Frame::Kind::kFault;
    frame.fault = "a header longer than " + std::to_string(kMaxHeader) + " bytes was dropped";
    return frame;
  }
  std::size_t length = 0;
  bool tooLong = false;
  const bool known = ContentLength(rest.substr(0, end), length, tooLong);
  const std::size_t bodyStart = end + separator;
  if (!known && !tooLong) {
    start_ += bodyStart;
    Compact();
    frame.kind = Frame::Kind::kFault;
    frame.fault = "a header without a valid Content-Length was dropped";
    return frame;
  }
  if (tooLong || length > kMaxBody) {
    // Too large to hold: the body is read over as it comes.
    const std::size_t here = rest.size() - bodyStart;
    const std::size_t total = tooLong ? static_cast<std::size_t>(-1) : length;
    if (here >= total) {
      start_ += bodyStart + total;
    } else {
      // For a length of 70,000,000 with 65,000 bytes of it here, 69,935,000 remain to be skipped,
      // and Next returns kNone until Feed has dropped them.
      skipping_ = total - here;
      start_ = buffer_.size();
    }
    Compact();
    frame.kind = Frame::Kind::kFault;
    frame.fault = "a message of more than " + std::to_string(kMaxBody) + " bytes was dropped";
    return frame;
  }
  // `start_` stays at the header, which is parsed again once more bytes have come.
  if (rest.size() - bodyStart < length) return frame;  // the body is still coming
  frame.kind = Frame::Kind::kBody;
  // The body is copied before Compact runs, since `rest` is a view into the buffer that Compact
  // may shift.
  frame.body.assign(rest.substr(bodyStart, length));
  start_ += bodyStart + length;
  Compact();
  return frame;
}

std::string Framed(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace zarn::lsp
