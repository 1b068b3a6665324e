// $TEMP.DAT records: one group per module (O, I, sections, F, symbols, E), written
// at the end of each pass-1 module and read back at the start of each pass-2 module.
#include "pass1/intermediate_file.h"

#include <array>
#include <string_view>

#include "pass1/pass1_run.h"
#include "sections/sections.h"
#include "services/text.h"
#include "source/source_stack.h"
#include "source/symbols.h"

namespace zarn {

namespace {

void AppendFlag(std::string& out, bool flag) {
  out += ' ';
  AppendDecimal4(out, flag ? 1 : 0);
}

void AppendName(std::string& out, const Name6& name) {
  out += ' ';
  out.append(name.data(), name.size());
}

void AppendSectionRecord(std::string& out, const SectionRecord& s) {
  static constexpr char kLetter[] = {'P', 'D', 'C'};  // by SectionKind
  static_assert(static_cast<int>(SectionKind::kProgram) == 0 &&
                    static_cast<int>(SectionKind::kData) == 1 &&
                    static_cast<int>(SectionKind::kCommon) == 2,
                "kLetter follows the order of SectionKind");
  out += kLetter[static_cast<int>(s.kind)];
  out += ' ';
  AppendHex4(out, s.size);
  if (s.kind == SectionKind::kCommon) AppendName(out, s.name);
  out += '\n';
}

void AppendSymbolRecord(std::string& out, const SymbolEntry& sym, const LocationState& loc) {
  switch (sym.kind) {
    case SymbolKind::kUndefined:
      out += 'U';
      AppendName(out, sym.name);
      break;
    case SymbolKind::kExternal:
      out += 'X';
      AppendName(out, sym.name);
      AppendFlag(out, sym.isSecondary);
      break;
    default: {
      out += 'L';
      AppendName(out, sym.name);
      out += ' ';
      AppendHex4(out, sym.value);
      AppendFlag(out, sym.defMark);
      AppendFlag(out, sym.isAbsolute);
      if (sym.isAbsolute) {
        AppendFlag(out, sym.isUnsigned);
        break;
      }
      // A relocatable value without a section is relative to the program section.
      const SectionRecord* section = sym.section;
      if (section == nullptr && !loc.sectionList.empty()) section = loc.sectionList.front().get();
      const SectionKind kind = section != nullptr ? section->kind : SectionKind::kProgram;
      out += ' ';
      out += kind == SectionKind::kData ? 'D' : kind == SectionKind::kCommon ? 'C' : 'P';
      if (kind == SectionKind::kCommon) AppendName(out, section->name);
      break;
    }
  }
  out += '\n';
}

/// Reads one record line at a time from the in-memory file.
class RecordReader {
 public:
  explicit RecordReader(IntermediateFile& file) : file_(file) {}

  /// The next line without its LF; an empty view at the end of the file.
  std::string_view NextLine() {
    const std::string& data = file_.data;
    if (file_.readPos >= data.size()) {
      line_ = {};
    } else {
      std::size_t end = data.find('\n', file_.readPos);
      if (end == std::string::npos) end = data.size();
      line_ = std::string_view(data).substr(file_.readPos, end - file_.readPos);
      file_.readPos = end < data.size() ? end + 1 : end;
    }
    pos_ = 1;
    return line_;
  }

  char Letter() const { return line_.empty() ? '\0' : line_[0]; }

  /// A number after blanks and tabs, in the given radix.
  int Number(int radix) {
    SkipBlanks();
    int n = 0;
    while (pos_ < line_.size()) {
      const char c = line_[pos_];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (radix == 16 && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        break;
      }
      n = n * radix + digit;
      ++pos_;
    }
    return n;
  }

  /// The section letter of an L record, after blanks and tabs.
  char SectionLetter() {
    SkipBlanks();
    return pos_ < line_.size() ? line_[pos_++] : 'P';
  }

  /// The N characters after the next blank, blank-padded.
  template <std::size_t N>
  std::array<char, N> Name() {
    std::array<char, N> name;
    name.fill(' ');
    ++pos_;  // the blank before the name
    for (std::size_t i = 0; i < N && pos_ < line_.size(); ++i) name[i] = line_[pos_++];
    return name;
  }

 private:
  void SkipBlanks() {
    while (pos_ < line_.size() && IsBlankOrTab(line_[pos_])) ++pos_;
  }

  IntermediateFile& file_;
  std::string_view line_;
  std::size_t pos_ = 1;
};

SectionKind KindOfLetter(char letter) {
  return letter == 'D'   ? SectionKind::kData
         : letter == 'C' ? SectionKind::kCommon
                         : SectionKind::kProgram;
}

}  // namespace

void WriteModuleRecords(const Pass1Run& as) {
  LocationState& loc = as.loc;
  ModuleState& module = as.module;
  // The current section's size includes the last statement.
  if (!loc.absoluteMode) UpdateHighWater(loc);
  // A source with a single module keeps its results in memory for pass 2.
  if (!module.tempFileInUse && SourceAtEnd(as.sources)) return;
  module.tempFileInUse = true;

  std::string& out = as.temp.data;
  out += 'O';
  for (bool flag : module.optionFlags) AppendFlag(out, flag);
  out += "\nI ";
  out.append(module.moduleName.data(), module.moduleName.size());
  out += '\n';
  for (const auto& s : loc.sectionList) AppendSectionRecord(out, *s);
  for (const Name6& name : module.loadList) {
    out += 'F';
    AppendName(out, name);
    out += '\n';
  }
  // The register symbols were entered first and end their chains.
  SymbolTable& table = as.symbols;
  for (SymbolEntry* head : table.heads) {
    for (SymbolEntry* sym = head; sym != nullptr && sym->kind != SymbolKind::kRegister;
         sym = sym->link) {
      AppendSymbolRecord(out, *sym, loc);
    }
  }
  out += "E\n";

  ReleaseUserSymbols(table);
  ClearSections(loc);
  module.loadList.clear();
}

void ReadIntermediateFile(const Pass1Run& as) {
  as.diag.recordingOn = false;
  ModuleState& module = as.module;
  RecordReader reader(as.temp);

  reader.NextLine();  // O
  for (bool& flag : module.optionFlags) flag = reader.Number(10) != 0;

  const std::string_view idLine = reader.NextLine();  // I
  module.moduleName = MakeName8("");
  if (idLine.size() > 1) module.moduleName = reader.Name<8>();

  ClearSections(as.loc);
  reader.NextLine();
  for (char letter = reader.Letter(); letter == 'P' || letter == 'D' || letter == 'C';
       reader.NextLine(), letter = reader.Letter()) {
    const SectionKind kind = KindOfLetter(letter);
    const int size = reader.Number(16);
    const Name6 name = kind == SectionKind::kCommon ? reader.Name<6>() : kBlankName6;
    SelectSection(as, name, kind);
    as.loc.currentSection->size = static_cast<std::uint16_t>(size);
  }

  // Read back newest first to front: pass 2 holds the LOAD names oldest first.
  module.loadList.clear();
  for (; reader.Letter() == 'F'; reader.NextLine()) {
    module.loadList.insert(module.loadList.begin(), reader.Name<6>());
  }

  for (char letter = reader.Letter(); letter == 'U' || letter == 'X' || letter == 'L';
       reader.NextLine(), letter = reader.Letter()) {
    SymbolEntry* sym = NewSymbol(as.symbols, reader.Name<6>());
    if (letter == 'U') {
      sym->kind = SymbolKind::kUndefined;
    } else if (letter == 'X') {
      sym->kind = SymbolKind::kExternal;
      sym->isSecondary = reader.Number(10) != 0;
    } else {
      sym->kind = SymbolKind::kDefined;
      sym->value = static_cast<std::uint16_t>(reader.Number(16));
      sym->defMark = reader.Number(10) != 0;
      sym->isAbsolute = reader.Number(10) != 0;
      if (sym->isAbsolute) {
        sym->isUnsigned = reader.Number(10) != 0;
      } else {
        // A relocatable value is an address, unsigned as pass 1 held its labels:
        // taken as signed, a label past >7FFF would move every difference across it.
        sym->isUnsigned = true;
        const SectionKind kind = KindOfLetter(reader.SectionLetter());
        const Name6 name = kind == SectionKind::kCommon ? reader.Name<6>() : kBlankName6;
        SelectSection(as, name, kind);
        sym->section = as.loc.currentSection;
      }
    }
    // Each entry goes to the head of its chain: chain order is the reverse of pass 1's.
    InsertSymbol(as.symbols, as.diag, sym);
  }
  // The E record ends the module's group.
  as.diag.recordingOn = true;
}

}  // namespace zarn
