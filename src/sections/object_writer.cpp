// The object module writer: the assembler's side of code-byte pairing, load addresses,
// relocation kinds and the module header; records, checksums and line layout are
// written by objfmt::RecordWriter.
#include "sections/object_writer.h"

#include "source/expression.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/symbols.h"

namespace zarn {

using objfmt::Tag;

namespace {

/// The section number carried by "P", "N", "J" and "W" records: 0 for the data
/// section, the common's number for a common section.
std::uint16_t SectionNumber(const SectionRecord* section) {
  return section && section->kind == SectionKind::kCommon
             ? static_cast<std::uint16_t>(section->number)
             : 0;
}

bool IsProgramSection(const SectionRecord* section) {
  return section == nullptr || section->kind == SectionKind::kProgram;
}

}  // namespace

void WriteTaggedField(ObjectWriter& ow, char tag, std::uint16_t first, std::uint16_t second) {
  ow.records.numberField(ow, static_cast<objfmt::Tag>(tag), first, second);
}

void WriteNamedField(ObjectWriter& ow, char tag, std::uint16_t first, const char* name6,
                     std::uint16_t second) {
  ow.records.namedField(ow, static_cast<objfmt::Tag>(tag), first,
                        std::string_view(name6, objfmt::kNameWidth), second);
}

void WriteOddByte(ObjectWriter& ow, std::uint8_t byte) { ow.records.byteField(ow, byte); }

// Kept out of line also under link-time optimisation: inlined, its record work would
// weigh down every caller of EmitCodeByte.
[[gnu::noinline]] void EmitCodeWordOfPair(ObjectWriter& ow, std::uint8_t low) {
  ow.BytePending = false;
  if (ow.ObjectEnabled) {
    ow.records.numberField(ow, objfmt::Tag::kWordAbsolute,
                           static_cast<std::uint16_t>(ow.PendingByte << 8 | low));
  }
}

void FlushPendingByte(ObjectWriter& ow) {
  if (!ow.BytePending) return;
  if (ow.ObjectEnabled) WriteOddByte(ow, ow.PendingByte);
  ow.BytePending = false;
}

void PadPendingByte(ObjectWriter& ow, int pass) {
  if (!ow.BytePending || pass != 2) return;
  if (ow.ObjectEnabled) WriteTaggedField(ow, 'B', ow.PendingByte << 8);
  ow.BytePending = false;
}

void EmitCodeWord(ObjectWriter& ow, const LocationState& loc, const ExprResult& word) {
  // Code placed by DORG is listed but never written.
  if (!ow.ObjectEnabled) return;
  // Each field with its tag written out, so that each is composed without a lookup.
  objfmt::RecordWriter& records = ow.records;
  const auto value = static_cast<std::uint16_t>(word.Value);
  switch (word.Reloc) {
    case RelocKind::kExternal:
      records.numberField(ow, Tag::kWordExternal, static_cast<std::uint16_t>(word.Base), value);
      break;
    case RelocKind::kRelocatable: {
      const SectionRecord* section = FindSectionById(loc, word.Base);
      if (IsProgramSection(section)) {
        records.numberField(ow, Tag::kWordProgram, value);
      } else if (section->kind == SectionKind::kData) {
        records.numberField(ow, Tag::kWordData, value);
      } else {
        records.numberField(ow, Tag::kWordCommon, value, SectionNumber(section));
      }
      break;
    }
    default:
      records.numberField(ow, Tag::kWordAbsolute, value);
      break;
  }
}

void WriteLoadAddress(ObjectWriter& ow, const LocationState& loc) {
  ow.BytePending = false;
  ow.LoadAddressDue = false;
  if (!ow.ObjectEnabled) return;
  const std::uint16_t location = loc.LocationCounter;
  const SectionRecord* section = loc.CurrentSection;
  if (loc.AbsoluteMode) {
    WriteTaggedField(ow, '9', location);
  } else if (IsProgramSection(section)) {
    WriteTaggedField(ow, 'A', location);
  } else if (section->kind == SectionKind::kData) {
    WriteTaggedField(ow, 'S', location);
  } else {
    WriteTaggedField(ow, 'P', location, SectionNumber(section));
  }
}

void WriteModuleHeader(ObjectWriter& ow, LocationState& loc, const ModuleState& module,
                       SymbolTable& symbols) {
  const SectionRecord* program = ProgramSection(loc);
  ow.records.moduleHeader(ow, program ? program->size : 0);

  std::int16_t commons = 0;
  for (auto& section : loc.SectionList) {
    if (section->kind == SectionKind::kData) {
      WriteNamedField(ow, 'M', section->size, "$DATA ", 0);
    } else if (section->kind == SectionKind::kCommon) {
      section->number = ++commons;
      WriteNamedField(ow, 'M', section->size, section->name.data(), section->number);
    }
  }
  for (auto& section : loc.SectionList) section->size = 0;

  for (const Name6& name : module.LoadList) WriteNamedField(ow, 'U', 0, name.data());

  const bool withSymbols = module.OptionFlags[kOptS];
  std::uint16_t externals = 0;
  for (SymbolEntry* head : symbols.Heads) {
    for (SymbolEntry* e = head; e; e = e->Link) {
      if (e->Kind == SymbolKind::kRegister) continue;
      e->AttrUndf = true;
      if (e->Kind == SymbolKind::kExternal) {
        WriteNamedField(ow, e->IsSecondary ? 'V' : '4', 0, e->Name.data());
        e->ExternalNumber = externals++;
      } else if (e->Kind == SymbolKind::kDefined) {
        if (withSymbols) {
          if (e->IsAbsolute) {
            WriteNamedField(ow, 'H', e->Value, e->Name.data());
          } else if (IsProgramSection(e->Section)) {
            WriteNamedField(ow, 'G', e->Value, e->Name.data());
          } else {
            WriteNamedField(ow, 'J', e->Value, e->Name.data(), SectionNumber(e->Section));
          }
        }
        if (e->DefMark) {
          e->DefMark = false;
          if (e->IsAbsolute) {
            WriteNamedField(ow, '6', e->Value, e->Name.data());
          } else if (IsProgramSection(e->Section)) {
            WriteNamedField(ow, '5', e->Value, e->Name.data());
          } else {
            WriteNamedField(ow, 'W', e->Value, e->Name.data(), SectionNumber(e->Section));
          }
        }
      }
    }
  }
}

void WriteObjectTrailer(ObjectWriter& ow, const ModuleState& module) {
  FlushPendingByte(ow);
  ow.records.writeTrailer(ow, std::string_view(module.RunDate, 8),
                          std::string_view(module.RunTime, 8));
}

}  // namespace zarn
