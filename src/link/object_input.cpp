/*
 * Reads an object file line by line and turns its records into modules. objfmt::ReadLine splits a
 * line into fields, and a builder bound to the module being read sorts them into its lists while
 * checking rules that span several records, such as a common being declared before it is used. A
 * file may hold several modules, each closed by a trailer line, after which the next line starts a
 * new one. The first failure ends the file and takes back whatever modules it had added, so the
 * caller's list holds only complete files.
 */
#include "link/object_input.h"

#include <memory>

#include "link/messages.h"
#include "objfmt/record_reader.h"

namespace zarn::link {

namespace {

using objfmt::Field;
using objfmt::Tag;

/// Builds one module from its fields; false with a message for a record that breaks
/// the module's rules.
class ModuleBuilder {
 public:
  // Keeps a reference into the caller's vector, so a builder may live only as long as that vector
  // does not grow. ReadObjectFile drops it at the trailer and makes a new one after each
  // emplace_back.
  explicit ModuleBuilder(Module& module) : module_(module) {}

  // Header records go to their own lists and return at once; load addresses, code and entry points
  // leave the switch and are appended to `code` in file order. That order matters, since a load
  // address applies to the code after it.
  bool Add(const Field& field, int line, std::string& error) {
    const std::string name6(field.name.data(), objfmt::kNameWidth);
    switch (field.tag) {
      case Tag::kModule:
        // The module name has its own width, so it is taken from the field again and not from
        // `name6`.
        module_.name.assign(field.name.data(), objfmt::kModuleNameWidth);
        module_.programSize = field.first;
        module_.headerLine = line;
        return true;
      case Tag::kSection:
        return Section(field, name6, line, error);
      case Tag::kLoadName:
        module_.loadNames.push_back({field.tag, name6, 0, 0, line});
        return true;
      case Tag::kReference:
      case Tag::kSecondary:
        // Both kinds of external go into one list because code refers to them by position: the
        // first one is number 0, whichever tag it has.
        module_.externals.push_back({field.tag, name6, 0, 0, line});
        return true;
      case Tag::kLocalAbsolute:
      case Tag::kLocalProgram:
      case Tag::kEntryAbsolute:
      case Tag::kEntryProgram:
        Named(field, name6, line);
        return true;
      case Tag::kLocalSection:
      case Tag::kEntrySection:
        // The section has to be declared earlier in the file; a later declaration does not help,
        // as the check looks only at what has been gathered so far.
        if (!KnownSection(field.second, error)) return false;
        Named(field, name6, line);
        return true;
      case Tag::kLoadAbsolute:
      case Tag::kLoadProgram:
      case Tag::kLoadData:
        loadAddressSeen_ = true;
        break;
      case Tag::kLoadCommon:
        if (!KnownCommon(field.second, error)) return false;
        loadAddressSeen_ = true;
        break;
      case Tag::kWordCommon:
        if (!KnownCommon(field.second, error)) return false;
        if (!CodeAllowed(field, error)) return false;
        break;
      case Tag::kWordExternal:
      case Tag::kByteExternal:
        // Numbers count from 0, so with two externals 0 and 1 are valid and 2 is refused.
        if (field.first >= module_.externals.size()) {
          error = Text(Message::kUnknownExternal, {objfmt::Hex4Text(field.first)});
          return false;
        }
        if (!CodeAllowed(field, error)) return false;
        break;
      case Tag::kWordAbsolute:
      case Tag::kWordProgram:
      case Tag::kWordData:
      case Tag::kByte:
        if (!CodeAllowed(field, error)) return false;
        break;
      case Tag::kStartAbsolute:
      case Tag::kStartProgram:
        // One entry point record per module, absolute or program-relative. A second entry point
        // coming from another module is not noticed here.
        if (startSeen_) {
          error = Text(Message::kSecondStartRecord, {Trimmed(module_.name)});
          return false;
        }
        startSeen_ = true;
        break;
      default:
        return true;  // checksum, end of record and ":" never reach here
    }
    module_.code.push_back({field.tag, field.first, field.second, line});
    return true;
  }

 private:
  bool Section(const Field& field, const std::string& name6, int line, std::string& error) {
    // Number 0 is kept for the data section, so `commons` never holds a 0, and a common load or
    // common word naming 0 fails in KnownCommon.
    if (field.second == 0) {
      if (name6 != objfmt::kDataSectionName) {
        error = Text(Message::kSectionZeroNotData, {Trimmed(name6)});
        return false;
      }
      if (dataSeen_) {
        error = Text(Message::kDataSectionTwice);
        return false;
      }
      dataSeen_ = true;
      module_.dataSize = field.first;
      return true;
    }
    for (const ModuleCommon& common : module_.commons) {
      if (common.number == field.second) {
        error = Text(Message::kCommonNumberTwice, {objfmt::Hex4Text(field.second)});
        return false;
      }
    }
    module_.commons.push_back({field.second, name6, field.first, -1, line});
    return true;
  }

  // Entries and locals have the same layout and differ only by tag. For the absolute and program
  // tags `section` is stored as read, without a check.
  void Named(const Field& field, const std::string& name6, int line) {
    const bool entry = field.tag == Tag::kEntryAbsolute || field.tag == Tag::kEntryProgram ||
                       field.tag == Tag::kEntrySection;
    (entry ? module_.entries : module_.locals)
        .push_back({field.tag, name6, field.first, field.second, line});
  }

  bool KnownCommon(std::uint16_t number, std::string& error) {
    for (const ModuleCommon& common : module_.commons) {
      if (common.number == number) return true;
    }
    error = Text(Message::kUnknownCommon, {objfmt::Hex4Text(number)});
    return false;
  }

  bool KnownSection(std::uint16_t number, std::string& error) {
    return number == 0 || KnownCommon(number, error);
  }

  // Code needs an address to go to, so one load record of any kind must come first. The flag stays
  // set for the rest of the module.
  bool CodeAllowed(const Field& field, std::string& error) {
    if (loadAddressSeen_) return true;
    error = Text(Message::kCodeBeforeLoadAddress, {std::string(1, static_cast<char>(field.tag))});
    return false;
  }

  Module& module_;
  bool dataSeen_ = false;
  bool loadAddressSeen_ = false;
  bool startSeen_ = false;
};

std::string At(const std::string& name, int line, const std::string& message) {
  return name + ":" + std::to_string(line) + ": " + message;
}

}  // namespace

std::string Trimmed(const std::string& name) {
  const size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

bool ReadObjectFile(Host& host, const std::string& name, int file, std::vector<Module>& modules,
                    InputReport& report) {
  std::string reason;
  std::unique_ptr<InputFile> input = host.OpenRead(name, NulName::kOrdinary, nullptr, &reason);
  if (!input) {
    report.errors.push_back("zarnlink: " + WithReason(Text(Message::kCannotOpen, {name}), reason));
    return false;
  }
  // Marks where this file's modules start; a failure cuts the list back to here and leaves modules
  // of earlier files alone.
  const size_t firstModule = modules.size();
  std::string line;
  std::vector<Field> fields;
  int lineNumber = 0;
  // Counts the lines of the current module from 1, so the value 1 marks the line that opens a
  // module.
  int sequence = 0;  // 0 between modules
  std::unique_ptr<ModuleBuilder> builder;
  // Captures by reference, so the message carries the line reached at the time of the call. It
  // returns false so that callers can write `return fail(...)`.
  auto fail = [&](const std::string& message) {
    report.errors.push_back(At(name, lineNumber, message));
    modules.resize(firstModule);
    return false;
  };
  while (input->ReadLine(line)) {
    ++lineNumber;
    ++sequence;
    // On a module's first line `modules.back()` would be the previous module or not exist at all,
    // so the name is passed only from the second line on.
    const std::string_view moduleName =
        sequence > 1 ? std::string_view(modules.back().name) : std::string_view();
    const objfmt::LineResult result = objfmt::ReadLine(line, sequence, moduleName, fields);
    if (!result.ok) return fail(Text(Message::kMalformedLine, {result.message}));
    if (result.trailer) {
      sequence = 0;
      builder.reset();
      continue;
    }
    if (sequence == 1) {
      modules.emplace_back();
      modules.back().file = file;
      builder = std::make_unique<ModuleBuilder>(modules.back());
    }
    for (const Field& field : fields) {
      std::string error;
      if (!builder->Add(field, lineNumber, error)) return fail(error);
    }
  }
  // No line was read, so there is no line number to give and no module to take back.
  if (lineNumber == 0) {
    report.errors.push_back("zarnlink: " + Text(Message::kEmptyFile, {name}));
    return false;
  }
  // A nonzero count means the last module got no trailer. Its name is copied into the message
  // before `fail` removes the module.
  if (sequence != 0) return fail(Text(Message::kEndsInsideModule, {Trimmed(modules.back().name)}));
  return true;
}

}  // namespace zarn::link
