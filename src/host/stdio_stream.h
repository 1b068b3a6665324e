// Standard input and output as byte streams, for a program that speaks a protocol
// over them (the language server): blocks as they arrive, writes that report failure.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarn {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  /// Up to `size` bytes into `data`; 0 at the end of the input (or when it fails).
  virtual std::size_t Read(char* data, std::size_t size) = 0;
  /// Writes all of `bytes`; false when the output is gone.
  virtual bool Write(std::string_view bytes) = 0;
};

/// Standard input and standard output, unbuffered. A closed output does not end the
/// program (SIGPIPE is ignored): write() reports it.
class StdioStream final : public ByteStream {
 public:
  StdioStream();
  std::size_t Read(char* data, std::size_t size) override;
  bool Write(std::string_view bytes) override;
};

}  // namespace zarn
