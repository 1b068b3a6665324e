// The object module writer. Every character that belongs to a record's checksum is
// written through Put with `counted` set, so the checksum is 0 minus the sum of the
// codes of the record's characters up to and including its "7" tag.
#include "sections/object_writer.h"

#include <string>

#include "sections/section_context.h"
#include "sections/sections.h"
#include "source/expression.h"
#include "source/symbols.h"

namespace zarn {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kTrailerIdentification = "XOLVEN  PC3.1 88.005";
constexpr int kFieldLimit = 67;  // a field must end before this column
constexpr int kRecordWidth = 72;

void Put(SectionContext& as, char c, bool counted) {
  if (counted) as.object.ObjectChecksum -= static_cast<unsigned char>(c);
  if (as.object.file) as.object.file->write(c);
}

void PutCounted(SectionContext& as, std::string_view text) {
  for (char c : text) Put(as, c, true);
}

int CharactersOnLine(const SectionContext& as) {
  return as.object.file ? as.object.file->NextOutputColumn() - 1 : 0;
}

/// The section number carried by "P", "N", "J" and "W" records: 0 for the data
/// section, the common's number for a common section.
std::uint16_t SectionNumber(const SectionRecord* section) {
  return section && section->kind == kCommonSection ? static_cast<std::uint16_t>(section->number)
                                                    : 0;
}

bool IsProgramSection(const SectionRecord* section) {
  return section == nullptr || section->kind == kProgramSection;
}

}  // namespace

void WriteHex4(SectionContext& as, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) Put(as, kHexDigits[(value >> shift) & 0xF], true);
}

void ReserveRecordRoom(SectionContext& as, int n) {
  if (CharactersOnLine(as) + 1 + n <= kFieldLimit) return;
  Put(as, '7', true);
  WriteHex4(as, as.object.ObjectChecksum);
  Put(as, 'F', false);
  EndObjectLine(as);
  as.object.ObjectChecksum = 0;
}

void WriteTaggedField(SectionContext& as, char tag, std::uint16_t first, std::uint16_t second) {
  const bool twoNumbers = tag == 'E' || tag == 'N' || tag == 'P' || tag == '@';
  ReserveRecordRoom(as, twoNumbers ? 9 : 5);
  Put(as, tag, true);
  WriteHex4(as, first);
  if (twoNumbers) WriteHex4(as, second);
}

void WriteNamedField(SectionContext& as, char tag, std::uint16_t first, const char* name6,
                     std::uint16_t second) {
  const bool twoNumbers = tag == 'J' || tag == 'M' || tag == 'W';
  ReserveRecordRoom(as, twoNumbers ? 15 : 11);
  Put(as, tag, true);
  WriteHex4(as, first);
  PutCounted(as, std::string_view(name6, 6));
  if (twoNumbers) WriteHex4(as, second);
}

void WriteOddByte(SectionContext& as, std::uint8_t byte) {
  ReserveRecordRoom(as, 3);
  Put(as, '*', true);
  Put(as, kHexDigits[byte >> 4], true);
  Put(as, kHexDigits[byte & 0xF], true);
}

void EndObjectLine(SectionContext& as) {
  for (int c = CharactersOnLine(as); c < kRecordWidth; ++c) Put(as, ' ', false);
  ++as.object.ObjectSequence;
  Name8 ident = as.module.ModuleName;
  const std::string digits = std::to_string(as.object.ObjectSequence);
  for (size_t i = 0; i < digits.size() && i < ident.size(); ++i) {
    ident[ident.size() - 1 - i] = digits[digits.size() - 1 - i];
  }
  if (as.object.file) {
    as.object.file->write(View(ident));
    as.object.file->endLine();
  }
}

void EmitCodeByte(SectionContext& as, std::uint8_t byte) {
  ObjectWriter& ow = as.object;
  if (ow.BytePending) {
    if (ow.ObjectEnabled) WriteTaggedField(as, 'B', (ow.PendingByte << 8) | byte);
    ow.BytePending = false;
  } else {
    ow.PendingByte = byte;
    ow.BytePending = true;
  }
}

void FlushPendingByte(SectionContext& as) {
  ObjectWriter& ow = as.object;
  if (!ow.BytePending) return;
  if (ow.ObjectEnabled) WriteOddByte(as, ow.PendingByte);
  ow.BytePending = false;
}

void PadPendingByte(SectionContext& as) {
  ObjectWriter& ow = as.object;
  if (!ow.BytePending || as.Pass != 2) return;
  if (ow.ObjectEnabled) WriteTaggedField(as, 'B', ow.PendingByte << 8);
  ow.BytePending = false;
}

void EmitCodeWord(SectionContext& as, const ExprResult& word) {
  // Code placed by DORG is listed but never written.
  if (!as.object.ObjectEnabled) return;
  const auto value = static_cast<std::uint16_t>(word.Value);
  switch (word.Reloc) {
    case kExternalReloc:
      WriteTaggedField(as, 'E', static_cast<std::uint16_t>(word.Base), value);
      break;
    case kRelocatable: {
      const SectionRecord* section = FindSectionById(as.loc, word.Base);
      if (IsProgramSection(section)) {
        WriteTaggedField(as, 'C', value);
      } else if (section->kind == kDataSection) {
        WriteTaggedField(as, 'T', value);
      } else {
        WriteTaggedField(as, 'N', value, SectionNumber(section));
      }
      break;
    }
    default:
      WriteTaggedField(as, 'B', value);
      break;
  }
}

void WriteLoadAddress(SectionContext& as) {
  ObjectWriter& ow = as.object;
  ow.BytePending = false;
  ow.LoadAddressDue = false;
  if (!ow.ObjectEnabled) return;
  const std::uint16_t location = as.loc.LocationCounter;
  const SectionRecord* section = as.loc.CurrentSection;
  if (as.loc.AbsoluteMode) {
    WriteTaggedField(as, '9', location);
  } else if (IsProgramSection(section)) {
    WriteTaggedField(as, 'A', location);
  } else if (section->kind == kDataSection) {
    WriteTaggedField(as, 'S', location);
  } else {
    WriteTaggedField(as, 'P', location, SectionNumber(section));
  }
}

void WriteModuleHeader(SectionContext& as) {
  const SectionRecord* program = ProgramSection(as.loc);
  WriteTaggedField(as, 'K', program ? program->size : 0);
  PutCounted(as, View(as.module.ModuleName));

  std::int16_t commons = 0;
  for (auto& section : as.loc.SectionList) {
    if (section->kind == kDataSection) {
      WriteNamedField(as, 'M', section->size, "$DATA ", 0);
    } else if (section->kind == kCommonSection) {
      section->number = ++commons;
      WriteNamedField(as, 'M', section->size, section->name.data(), section->number);
    }
  }
  for (auto& section : as.loc.SectionList) section->size = 0;

  for (const Name6& name : as.module.LoadList) WriteNamedField(as, 'U', 0, name.data());

  const bool withSymbols = as.module.OptionFlags[kOptS];
  std::uint16_t externals = 0;
  for (SymbolEntry* head : as.symbols.Heads) {
    for (SymbolEntry* e = head; e; e = e->Link) {
      if (e->Kind == kRegister) continue;
      e->AttrUndf = true;
      if (e->Kind == kExternal) {
        WriteNamedField(as, e->IsSecondary ? 'V' : '4', 0, e->Name.data());
        e->ExternalNumber = externals++;
      } else if (e->Kind == kDefined) {
        if (withSymbols) {
          if (e->IsAbsolute) {
            WriteNamedField(as, 'H', e->Value, e->Name.data());
          } else if (IsProgramSection(e->Section)) {
            WriteNamedField(as, 'G', e->Value, e->Name.data());
          } else {
            WriteNamedField(as, 'J', e->Value, e->Name.data(), SectionNumber(e->Section));
          }
        }
        if (e->DefMark) {
          e->DefMark = false;
          if (e->IsAbsolute) {
            WriteNamedField(as, '6', e->Value, e->Name.data());
          } else if (IsProgramSection(e->Section)) {
            WriteNamedField(as, '5', e->Value, e->Name.data());
          } else {
            WriteNamedField(as, 'W', e->Value, e->Name.data(), SectionNumber(e->Section));
          }
        }
      }
    }
  }
}

void WriteObjectTrailer(SectionContext& as) {
  FlushPendingByte(as);
  ReserveRecordRoom(as, 80);
  std::string line = ":      ";
  line += View(as.module.ModuleName);
  line += "  ";
  line.append(as.module.RunDate, 8);
  line += "  ";
  line.append(as.module.RunTime, 8);
  line += "    ";
  line += kTrailerIdentification;
  for (char c : line) Put(as, c, true);
  EndObjectLine(as);
}

}  // namespace zarn
