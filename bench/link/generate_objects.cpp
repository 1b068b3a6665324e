// Writes the object files of the link benchmark: N modules (default 1000) of about
// 1 KB of object text each, in files of 100 modules, and a library of 100 modules of
// which the program needs half. Each module has a program and a data section, shares
// two commons, defines four entries, refers to its neighbours and to one library
// module, and carries 40 local symbols as a module assembled with option S does.
// The output depends only on the arguments.
//
//   zarnlink-bench-gen DIR [N]
#include <cstdio>
#include <fstream>
#include <string>

#include "objfmt/object_format.h"

namespace {

using zarn::objfmt::RecordWriter;
using zarn::objfmt::StringSink;
using zarn::objfmt::Tag;

constexpr int kModulesPerFile = 100;
constexpr int kLibraryModules = 100;
constexpr int kCodeWords = 28;  // 56 bytes of program per module
constexpr int kLocals = 40;

std::string Name(const char* prefix, int number, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%0*d", prefix, width, number);
  std::string name = text;
  name.resize(static_cast<size_t>(width) + std::string(prefix).size(), ' ');
  return name;
}

void WriteModule(StringSink& sink, int i, int modules) {
  RecordWriter records;
  const std::string name = Name("M", i, 4) + "   ";
  records.SetModuleName(name);
  records.StartModule();
  records.ModuleHeader(sink, 2 * kCodeWords);
  records.NamedField(sink, Tag::kSection, 4, "$DATA ", 0);
  records.NamedField(sink, Tag::kSection, 16, "SHARED", 1);
  records.NamedField(sink, Tag::kSection, 16, "$BLANK", 2);
  // Externals 0 and 1: the neighbours' entries; 2: a library module's entry.
  records.NamedField(sink, Tag::kReference, 0, Name("A", (i + modules - 1) % modules, 4));
  records.NamedField(sink, Tag::kReference, 0, Name("B", (i + 1) % modules, 4));
  records.NamedField(sink, Tag::kReference, 0, Name("L", i % (kLibraryModules / 2), 4));
  for (int k = 0; k < kLocals; ++k) {
    const Tag tag = k % 3 == 0 ? Tag::kLocalAbsolute : Tag::kLocalProgram;
    records.NamedField(sink, tag, static_cast<std::uint16_t>(k), Name("X", k, 3) + "  ");
  }
  records.NamedField(sink, Tag::kEntryProgram, 0, Name("A", i, 4));
  records.NamedField(sink, Tag::kEntryProgram, 8, Name("B", i, 4));
  records.NamedField(sink, Tag::kEntrySection, 0, Name("D", i, 4), 0);
  records.NamedField(sink, Tag::kEntryAbsolute, static_cast<std::uint16_t>(i), Name("N", i, 4));
  records.NumberField(sink, Tag::kLoadProgram, 0);
  for (int w = 0; w < kCodeWords; ++w) {
    switch (w % 8) {
      case 1:
        records.NumberField(sink, Tag::kWordProgram, static_cast<std::uint16_t>(2 * w));
        break;
      case 3:
        records.NumberField(sink, Tag::kWordExternal, static_cast<std::uint16_t>(w % 3), 1);
        break;
      case 5:
        records.NumberField(sink, Tag::kWordCommon, 2, 1);
        break;
      case 7:
        records.NumberField(sink, Tag::kWordData, 2);
        break;
      default:
        records.NumberField(sink, Tag::kWordAbsolute, static_cast<std::uint16_t>(i * 31 + w));
        break;
    }
  }
  records.NumberField(sink, Tag::kLoadData, 0);
  records.NumberField(sink, Tag::kWordAbsolute, static_cast<std::uint16_t>(i));
  records.NumberField(sink, Tag::kWordAbsolute, 0);
  if (i == 0) records.NumberField(sink, Tag::kStartProgram, 0);
  records.WriteTrailer(sink, "12-21-26", "10:52:00");
}

void WriteLibraryModule(StringSink& sink, int i) {
  RecordWriter records;
  const std::string name = Name("LIB", i, 4) + " ";
  records.SetModuleName(name);
  records.StartModule();
  records.ModuleHeader(sink, 8);
  records.NamedField(sink, Tag::kEntryProgram, 0, Name("L", i, 4));
  records.NumberField(sink, Tag::kLoadProgram, 0);
  for (int w = 0; w < 4; ++w) records.NumberField(sink, Tag::kWordAbsolute, 0x0A0A);
  records.WriteTrailer(sink, "12-21-26", "10:52:00");
}

bool Save(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zarnlink-bench-gen DIR [MODULES]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int modules = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (modules < 1 || modules > 1000) {
    std::fprintf(stderr, "zarnlink-bench-gen: 1 to 1000 modules (64 KB of memory)\n");
    return 2;
  }
  size_t bytes = 0;
  for (int first = 0; first < modules; first += kModulesPerFile) {
    StringSink sink;
    for (int i = first; i < modules && i < first + kModulesPerFile; ++i) {
      WriteModule(sink, i, modules);
    }
    bytes += sink.Text().size();
    if (!Save(dir + "/" + Name("part", first / kModulesPerFile, 2) + ".mpo", sink.Text())) {
      return 2;
    }
  }
  StringSink library;
  for (int i = 0; i < kLibraryModules; ++i) WriteLibraryModule(library, i);
  bytes += library.Text().size();
  if (!Save(dir + "/lib.mpo", library.Text())) return 2;
  std::printf("%zu\n", bytes);
  return 0;
}
