// The object module writer: 80-column tagged hexadecimal records with checksums,
// code-byte pairing, load addresses, the module header and the trailer.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host.h"
#include "objfmt/object_format.h"

namespace zarn {

struct Assembly;
struct ExprResult;

/// The module's object file (none when it goes to the null device) and the code-byte
/// pairing; the record layout comes from the object-format library.
struct ObjectWriter : objfmt::LineSink {
  void write(std::string_view text) override {
    if (file) file->write(text);
  }
  void endLine() override {
    if (file) file->endLine();
  }

  std::unique_ptr<OutputFile> file;
  objfmt::RecordWriter records;
  bool ObjectEnabled = true;
  bool LoadAddressDue = true;
  bool BytePending = false;
  std::uint8_t PendingByte = 0;
};

void WriteTaggedField(Assembly& as, char tag, std::uint16_t first, std::uint16_t second = 0);
void WriteNamedField(Assembly& as, char tag, std::uint16_t first, const char* name6,
                     std::uint16_t second = 0);
void WriteOddByte(Assembly& as, std::uint8_t byte);

void EmitCodeByte(Assembly& as, std::uint8_t byte);
void EmitCodeWord(Assembly& as, const ExprResult& word);
void FlushPendingByte(Assembly& as);
void PadPendingByte(Assembly& as);
void WriteLoadAddress(Assembly& as);

/// Module start: "K", "M" per data/common section (numbers the commons, sizes back
/// to 0), "U" per LOAD name, then externals, option-S symbols and entries.
void WriteModuleHeader(Assembly& as);

/// Module end: flush, close the record, the ":" line.
void WriteObjectTrailer(Assembly& as);

}  // namespace zarn
