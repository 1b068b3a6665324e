// The size check of debug builds.
#include "statements/size_check.h"

#ifndef NDEBUG

#include <cstdlib>
#include <string>

#include "host/host.h"
#include "source/scanner.h"

namespace zarn {

namespace {

/// FNV-1a over the statement's 115 columns.
std::uint32_t HashLine(const Scanner& scan) {
  std::uint32_t h = 2166136261u;
  for (int i = 1; i <= kLineWidth; ++i) {
    h = (h ^ static_cast<unsigned char>(scan.lineBuffer[i])) * 16777619u;
  }
  return h;
}

}  // namespace

void StartSizeCheckModule(SizeCheck& check, int pass) {
  if (pass == 1) {
    if (check.moduleStarts.empty()) check.entries.clear();
    check.moduleStarts.push_back(check.entries.size());
    return;
  }
  // Pass 2 meets the modules in pass 1's order.
  check.paired = check.modulesBegun < check.moduleStarts.size();
  if (check.paired) check.next = check.moduleStarts[check.modulesBegun];
  ++check.modulesBegun;
}

void NoteReservedSize(SizeCheck& check, const Scanner& scan, const Name6& mnemonic, int reserved,
                      std::uint32_t registerValues) {
  check.entries.push_back({mnemonic, HashLine(scan), reserved, registerValues});
}

void CheckEmittedSize(SizeCheck& check, const Scanner& scan, const Name6& mnemonic, Host& host,
                      int emitted, const SizeLeeway& leeway) {
  if (!check.paired) return;
  const std::size_t end = check.modulesBegun < check.moduleStarts.size()
                              ? check.moduleStarts[check.modulesBegun]
                              : check.entries.size();
  if (check.next >= end) {
    check.paired = false;
    return;
  }
  const SizeCheck::Entry& entry = check.entries[check.next++];
  // Another instruction than pass 1 met here: a condition chose other lines, and
  // the rest of the module no longer pairs with pass 1's statements.
  if (entry.mnemonic != mnemonic) {
    check.paired = false;
    return;
  }
  // A macro may have put another value into the line (a symbol defined further
  // down), and a register operand whose value pass 1 did not have yet (it saw
  // register 0) or had otherwise (an EQU further down gives the symbol another value)
  // may pick another form: pass 2 then reports the moved labels after it. So does a
  // damaged reference, whose value is whatever reference came before it: pass 2
  // starts where pass 1 ended, so the first such reference may read other state, and
  // its raw bytes may take a comma or blank that pass 1, stepping over the operand
  // token by token, stops at.
  if (entry.lineHash != HashLine(scan) || entry.registerValues != leeway.registerValues ||
      leeway.fromDamagedReference)
    return;
  if (entry.reserved == emitted + leeway.uncodedBytes) return;
  if (emitted == leeway.cutAt && entry.reserved > emitted) return;
  host.ErrorWrite("size check: pass 1 reserved " + std::to_string(entry.reserved) +
                  " bytes, pass 2 emitted " + std::to_string(emitted) + " for\n" +
                  std::string(scan.lineBuffer + 1, kLineWidth) + "\n");
  std::abort();
}

}  // namespace zarn

#endif
