// The size check of debug builds: pass 1 notes the bytes it reserves for each
// instruction statement, pass 2 proves that it emits exactly as many for the same
// statement, and a difference stops the run. Release builds compile it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/names.h"

namespace zarn {

class Host;
struct Scanner;

/// The differences between the passes that the design allows for one statement.
struct SizeLeeway {
  int uncodedBytes = 0;              // counted by pass 1, never emitted (MOVD @x)
  std::uint32_t registerValues = 0;  // pass 2's register operands (InstructionBytes)
  int cutAt = -1;  // pass 2 stops at this many bytes where pass 1 counts on (TEXT)
  bool fromDamagedReference = false;  // a damaged reference read the reference before it
};

/// Field table: `entries` is filled by pass 1 in statement order; pass 2 walks it with
/// `next`. A module whose statements stop pairing with pass 1's (a condition that
/// chose other lines) is not checked further.
struct SizeCheck {
  struct Entry {
    Name6 mnemonic;
    std::uint32_t lineHash;
    int reserved;
    std::uint32_t registerValues;
  };
  std::vector<Entry> entries;
  std::vector<std::size_t> moduleStarts;  // index of each module's first entry
  std::size_t next = 0;
  std::size_t modulesBegun = 0;  // pass 2
  bool paired = true;
};

#ifndef NDEBUG
/// Pass 1 and pass 2 at the start of each module.
void StartSizeCheckModule(SizeCheck& check, int pass);
/// Pass 1: `reserved` bytes for the instruction `mnemonic` in the scanner's line,
/// whose register operands gave `registerValues` (InstructionBytes).
void NoteReservedSize(SizeCheck& check, const Scanner& scan, const Name6& mnemonic, int reserved,
                      std::uint32_t registerValues = 0);
/// Pass 2: `emitted` bytes for that statement. Writes what differs to the host's
/// error output and aborts when the sizes disagree beyond `leeway`.
void CheckEmittedSize(SizeCheck& check, const Scanner& scan, const Name6& mnemonic, Host& host,
                      int emitted, const SizeLeeway& leeway = {});
#else
inline void StartSizeCheckModule(SizeCheck&, int) {}
inline void NoteReservedSize(SizeCheck&, const Scanner&, const Name6&, int, std::uint32_t = 0) {}
inline void CheckEmittedSize(SizeCheck&, const Scanner&, const Name6&, Host&, int,
                             const SizeLeeway& = {}) {}
#endif

}  // namespace zarn
