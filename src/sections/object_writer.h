// The object module writer: 80-column tagged hexadecimal records with checksums,
// code-byte pairing, load addresses, the module header and the trailer.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host.h"

namespace zarn {

struct SectionContext;
struct ExprResult;

struct ObjectWriter {
  std::unique_ptr<OutputFile> file;
  bool ObjectEnabled = true;
  bool LoadAddressDue = true;
  bool BytePending = false;
  std::uint8_t PendingByte = 0;
  std::uint16_t ObjectChecksum = 0;
  int ObjectSequence = 0;
};

void WriteHex4(SectionContext& as, std::uint16_t value);
void ReserveRecordRoom(SectionContext& as, int n);
void WriteTaggedField(SectionContext& as, char tag, std::uint16_t first, std::uint16_t second = 0);
void WriteNamedField(SectionContext& as, char tag, std::uint16_t first, const char* name6,
                     std::uint16_t second = 0);
void WriteOddByte(SectionContext& as, std::uint8_t byte);
void EndObjectLine(SectionContext& as);

void EmitCodeByte(SectionContext& as, std::uint8_t byte);
void EmitCodeWord(SectionContext& as, const ExprResult& word);
void FlushPendingByte(SectionContext& as);
void PadPendingByte(SectionContext& as);
void WriteLoadAddress(SectionContext& as);

/// Module start: "K", "M" per data/common section (numbers the commons, sizes back
/// to 0), "U" per LOAD name, then externals, option-S symbols and entries.
void WriteModuleHeader(SectionContext& as);

/// Module end: flush, close the record, the ":" line.
void WriteObjectTrailer(SectionContext& as);

}  // namespace zarn
