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
  // A null, program or data section yields 0. A common's number is meaningful only once
  // WriteModuleHeader has assigned it.
  return section && section->kind == SectionKind::kCommon
             ? static_cast<std::uint16_t>(section->number)
             : 0;
}

// Null counts as the program section, so callers may dereference the pointer in the branches that
// follow a false answer.
bool IsProgramSection(const SectionRecord* section) {
  return section == nullptr || section->kind == SectionKind::kProgram;
}

}  // namespace

void WriteTaggedField(ObjectWriter& ow, char tag, std::uint16_t first, std::uint16_t second) {
  ow.records.NumberField(ow, static_cast<objfmt::Tag>(tag), first, second);
}

// Exactly objfmt::kNameWidth characters are read from `name6`, with no terminator looked for, so a
// shorter name must arrive blank-padded, as "$DATA " does.
void WriteNamedField(ObjectWriter& ow, char tag, std::uint16_t first, const char* name6,
                     std::uint16_t second) {
  ow.records.NamedField(ow, static_cast<objfmt::Tag>(tag), first,
                        std::string_view(name6, objfmt::kNameWidth), second);
}

void WriteOddByte(ObjectWriter& ow, std::uint8_t byte) { ow.records.ByteField(ow, byte); }

// Requires a held byte, which becomes the high half: 0x12 held and a `low` of 0x34 give the word
// 0x1234. The pair is used up even when writing is disabled, so the next byte starts a new pair.
[[gnu::noinline]] void EmitCodeWordOfPair(ObjectWriter& ow, std::uint8_t low) {
  ow.bytePending = false;
  if (ow.objectEnabled) {
    ow.records.NumberField(ow, objfmt::Tag::kWordAbsolute,
                           static_cast<std::uint16_t>(ow.pendingByte << 8 | low));
  }
}

void FlushPendingByte(ObjectWriter& ow) {
  if (!ow.bytePending) return;
  // With writing disabled the byte is discarded, not kept for later.
  if (ow.objectEnabled) WriteOddByte(ow, ow.pendingByte);
  ow.bytePending = false;
}

// Outside pass 2 the byte stays held. In pass 2 the low half is filled with zero, so a held 0x12
// goes out as 0x1200.
void PadPendingByte(ObjectWriter& ow, int pass) {
  if (!ow.bytePending || pass != 2) return;
  if (ow.objectEnabled) WriteTaggedField(ow, 'B', ow.pendingByte << 8);
  ow.bytePending = false;
}

void EmitCodeWord(ObjectWriter& ow, const LocationState& loc, const ExprResult& word) {
  // Code placed by DORG is listed but never written.
  if (!ow.objectEnabled) return;
  // Each field with its tag written out, so that each is composed without a lookup.
  objfmt::RecordWriter& records = ow.records;
  const auto value = static_cast<std::uint16_t>(word.value);
  // `word.base` depends on the relocation kind: for an external it is written as the record's
  // first field, for a relocatable word it is a section id to look up. Other kinds ignore it and
  // go out as absolute.
  switch (word.reloc) {
    case RelocKind::kExternal:
      records.NumberField(ow, Tag::kWordExternal, static_cast<std::uint16_t>(word.base), value);
      break;
    case RelocKind::kRelocatable: {
      const SectionRecord* section = FindSectionById(loc, word.base);
      // Testing for the program section first also catches a lookup that found nothing, which
      // keeps the `section->kind` test below from reading through null.
      if (IsProgramSection(section)) {
        records.NumberField(ow, Tag::kWordProgram, value);
      } else if (section->kind == SectionKind::kData) {
        records.NumberField(ow, Tag::kWordData, value);
      } else {
        records.NumberField(ow, Tag::kWordCommon, value, SectionNumber(section));
      }
      break;
    }
    default:
      records.NumberField(ow, Tag::kWordAbsolute, value);
      break;
  }
}

void WriteLoadAddress(ObjectWriter& ow, const LocationState& loc) {
  // A byte still held is dropped here, not written, so a caller that needs it must flush first.
  // Both flags are cleared even when writing is disabled.
  ow.bytePending = false;
  ow.loadAddressDue = false;
  if (!ow.objectEnabled) return;
  const std::uint16_t location = loc.locationCounter;
  const SectionRecord* section = loc.currentSection;
  // Absolute mode is tested before the section because it takes precedence over whatever section
  // is still current.
  if (loc.absoluteMode) {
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
  // The program size must be read before the loop below sets every section size back to 0.
  const SectionRecord* program = ProgramSection(loc);
  ow.records.ModuleHeader(ow, program ? program->size : 0);

  std::int16_t commons = 0;
  for (auto& section : loc.sectionList) {
    if (section->kind == SectionKind::kData) {
      WriteNamedField(ow, 'M', section->size, "$DATA ", 0);
    } else if (section->kind == SectionKind::kCommon) {
      // Commons are numbered from 1 in list order, so the blank common, which NewSection places
      // ahead of the named ones, gets 1 when present. The 'J' and 'W' records further down use
      // these numbers.
      section->number = ++commons;
      WriteNamedField(ow, 'M', section->size, section->name.data(), section->number);
    }
  }
  // SelectSection resumes a section at its size, so without this reset pass 2 would start each
  // section where pass 1 ended.
  for (auto& section : loc.sectionList) section->size = 0;

  for (const Name6& name : module.loadList) WriteNamedField(ow, 'U', 0, name.data());

  const bool withSymbols = module.optionFlags[kOptS];
  std::uint16_t externals = 0;
  for (SymbolEntry* head : symbols.heads) {
    for (SymbolEntry* e = head; e; e = e->link) {
      if (e->kind == SymbolKind::kRegister) continue;
      e->attrUndf = true;
      if (e->kind == SymbolKind::kExternal) {
        WriteNamedField(ow, e->isSecondary ? 'V' : '4', 0, e->name.data());
        // Numbers start at 0 and follow the order of the external records, 'V' and '4' counted
        // together, so the numbering and the writing must stay in the same walk.
        e->externalNumber = externals++;
      } else if (e->kind == SymbolKind::kDefined) {
        if (withSymbols) {
          if (e->isAbsolute) {
            WriteNamedField(ow, 'H', e->value, e->name.data());
          } else if (IsProgramSection(e->section)) {
            WriteNamedField(ow, 'G', e->value, e->name.data());
          } else {
            WriteNamedField(ow, 'J', e->value, e->name.data(), SectionNumber(e->section));
          }
        }
        // Independent of option S: a marked symbol gets this record in addition to its symbol
        // record, for example 'H' and then '6' when absolute. Clearing the mark keeps a later walk
        // from writing it again.
        if (e->defMark) {
          e->defMark = false;
          if (e->isAbsolute) {
            WriteNamedField(ow, '6', e->value, e->name.data());
          } else if (IsProgramSection(e->section)) {
            WriteNamedField(ow, '5', e->value, e->name.data());
          } else {
            WriteNamedField(ow, 'W', e->value, e->name.data(), SectionNumber(e->section));
          }
        }
      }
    }
  }
}

void WriteObjectTrailer(ObjectWriter& ow, const ModuleState& module) {
  // The held byte belongs to the module's code, so it has to go out before the trailer closes the
  // record.
  FlushPendingByte(ow);
  ow.records.WriteTrailer(ow, std::string_view(module.runDate, 8),
                          std::string_view(module.runTime, 8));
}

}  // namespace zarn
