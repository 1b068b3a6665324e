// Object files read into modules: every line checked, the records of each module
// gathered for placement and resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "objfmt/object_format.h"

namespace zarn::link {

/// A named record of a module's header: an external, a LOAD name, a local or an entry.
struct NamedRecord {
  objfmt::Tag tag;
  std::string name;  // 6 characters, blank-padded
  std::uint16_t value = 0;
  std::uint16_t section = 0;  // J and W: 0 data, else the common's number
  int line = 0;
};

/// A load address, code word, code byte or entry point record, in file order.
struct CodeRecord {
  objfmt::Tag tag;
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  int line = 0;
};

struct ModuleCommon {
  std::uint16_t number = 0;
  std::string name;  // 6 characters
  std::uint16_t size = 0;
  int global = -1;  // index into the link's commons once placed
  int line = 0;     // the line of its M record
};

struct Module {
  int file = 0;  // index into the link's file names
  int headerLine = 0;
  std::string name;  // 8 characters as in the K record
  std::uint16_t programSize = 0;
  std::uint16_t dataSize = 0;
  std::vector<ModuleCommon> commons;
  std::vector<NamedRecord> loadNames;  // U
  std::vector<NamedRecord> externals;  // 4 and V, numbered by position
  std::vector<NamedRecord> locals;     // H, G, J
  std::vector<NamedRecord> entries;    // 6, 5, W
  std::vector<CodeRecord> code;        // 9 A S P B C T N E * @ 1 2
  // Placement.
  std::uint32_t programBase = 0;
  std::uint32_t dataBase = 0;
};

/// Where a message about the input goes: errors collected with file and line.
struct InputReport {
  std::vector<std::string> errors;
};

/// Reads every module of the file `name` (index `file`) and appends them to `modules`.
/// Returns false, with one message in `report`, at the first bad line; modules of a
/// bad file are not appended.
bool ReadObjectFile(Host& host, const std::string& name, int file, std::vector<Module>& modules,
                    InputReport& report);

/// The name without its trailing blanks.
std::string Trimmed(const std::string& name);

}  // namespace zarn::link
