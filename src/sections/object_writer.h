// The object module writer: 80-column tagged hexadecimal records with checksums,
// code-byte pairing, load addresses, the module header and the trailer.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host.h"
#include "objfmt/object_format.h"

namespace zarn {

struct LocationState;
struct ModuleState;
struct SymbolTable;
struct ExprResult;

/// The module's object file (none when it goes to the null device) and the code-byte
/// pairing; the record layout comes from the object-format library.
struct ObjectWriter : objfmt::LineSink {
  void WriteLine(std::string_view line) override {
    if (file) file->Write(line);
  }

  std::unique_ptr<OutputFile> file;
  objfmt::RecordWriter records;
  bool objectEnabled = true;
  bool loadAddressDue = true;
  bool bytePending = false;
  std::uint8_t pendingByte = 0;
};

/// Module start (pass 2): the object written, a load address due before the first
/// code, no byte held, record checksum and sequence from 0. Kept: the file.
inline void StartModule(ObjectWriter& ow) {
  ow.objectEnabled = true;
  ow.loadAddressDue = true;
  ow.bytePending = false;
  ow.records.StartModule();
}

void WriteTaggedField(ObjectWriter& ow, char tag, std::uint16_t first, std::uint16_t second = 0);
void WriteNamedField(ObjectWriter& ow, char tag, std::uint16_t first, const char* name6,
                     std::uint16_t second = 0);
void WriteOddByte(ObjectWriter& ow, std::uint8_t byte);

/// The held byte and `low` go out as one word. Apart from EmitCodeByte, so that
/// holding a byte costs no call.
void EmitCodeWordOfPair(ObjectWriter& ow, std::uint8_t low);

/// A code byte: held until the next one, then both go out as one word. Inline: every
/// byte of code passes here.
inline void EmitCodeByte(ObjectWriter& ow, std::uint8_t byte) {
  if (ow.bytePending) {
    EmitCodeWordOfPair(ow, byte);
    return;
  }
  ow.pendingByte = byte;
  ow.bytePending = true;
}

/// A code word, tagged by what it is relative to (the sections of `loc`).
void EmitCodeWord(ObjectWriter& ow, const LocationState& loc, const ExprResult& word);
/// The held byte, if any, goes out alone.
void FlushPendingByte(ObjectWriter& ow);
/// The held byte, if any, goes out as the high byte of a word (pass 2 only).
void PadPendingByte(ObjectWriter& ow, int pass);
/// The load address of the location counter, tagged by its section.
void WriteLoadAddress(ObjectWriter& ow, const LocationState& loc);

/// Module start: "K", "M" per data/common section (numbers the commons, sizes back
/// to 0), "U" per LOAD name, then externals (numbered), option-S symbols and entries
/// (defMark cleared).
void WriteModuleHeader(ObjectWriter& ow, LocationState& loc, const ModuleState& module,
                       SymbolTable& symbols);

/// Module end: flush, close the record, the ":" line.
void WriteObjectTrailer(ObjectWriter& ow, const ModuleState& module);

}  // namespace zarn
