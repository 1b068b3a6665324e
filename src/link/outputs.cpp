/*
 * Renders a linked image and its symbols as strings for the caller; the link itself is only read.
 * ImageText picks the image format, and the functions it calls also work on their own. The image
 * writers find the occupied addresses through WrittenRuns, whose ranges include both ends, so the
 * record formats skip unwritten memory, while the flat binary has to fill its gaps. Intel HEX and
 * S-records share one cutter that turns runs into short records. The map and the symbol list draw
 * on the link's tables instead of its bytes.
 */
#include "link/outputs.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

#include "objfmt/object_format.h"

namespace zarn::link {

namespace {

constexpr std::uint32_t kRecordBytes = 16;

// Keeps the low 16 bits only: 0x11234 gives the digits 1234.
std::string Hex4(std::uint32_t value) {
  std::string text;
  objfmt::AppendHex4(text, static_cast<std::uint16_t>(value));
  return text;
}

/// Each run of written addresses cut into pieces of at most 16 bytes counted from
/// the start of the run.
template <typename Emit>
void ForEachPiece(const Link& link, Emit emit) {
  for (const AddressRun& run : WrittenRuns(link)) {
    // The counter is 32 bits wide, so a run that ends at 0xFFFF still ends the loop. A run
    // 0x0105-0x0118 holds 20 bytes and yields 16 at 0x0105, then 0x0118 - 0x0115 + 1 = 4 at
    // 0x0115.
    for (std::uint32_t at = run.lo; at <= run.hi; at += kRecordBytes) {
      emit(at, std::min(kRecordBytes, run.hi - at + 1));
    }
  }
}

// A link without modules gives a name of blanks at full width, so the absolute module still gets a
// name field of the usual size; the S-record writer trims it.
std::string FirstModuleName(const Link& link) {
  return link.modules.empty() ? std::string(objfmt::kModuleNameWidth, ' ')
                              : link.modules.front().name;
}

std::string Padded(std::string text, size_t width) {
  // Pads only: a text longer than the width stays whole and pushes the later columns right.
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

std::string IntelHexText(const Link& link) {
  std::string out;
  ForEachPiece(link, [&](std::uint32_t at, std::uint32_t count) {
    // The sum covers the count, both address bytes and the data, modulo 256. The record type is 00
    // here and adds nothing, so it is left out.
    std::uint8_t sum = static_cast<std::uint8_t>(count + (at >> 8) + at);
    out += ':';
    objfmt::AppendHex2(out, static_cast<std::uint8_t>(count));
    objfmt::AppendHex4(out, static_cast<std::uint16_t>(at));
    out += "00";
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t byte = link.memory[at + i];
      sum = static_cast<std::uint8_t>(sum + byte);
      objfmt::AppendHex2(out, byte);
    }
    // The two's complement makes all bytes of the record add up to 0 modulo 256. Bytes 12 34 at
    // 0x0100 sum to 02 + 01 + 00 + 12 + 34 = 49 hex, so the checksum is B7.
    objfmt::AppendHex2(out, static_cast<std::uint8_t>(0x100 - sum));
    out += '\n';
  });
  // The fixed end record comes even when nothing was written. The entry point has no place in this
  // output.
  out += ":00000001FF\n";
  return out;
}

namespace {

void AppendSRecord(std::string& out, char type, std::uint16_t address, const std::uint8_t* data,
                   std::uint32_t count) {
  // The length counts the two address bytes, the data and the checksum, hence 3 more than the
  // data: 16 bytes give 13 hex. It must fit one byte, so a caller may pass at most 252 bytes.
  const auto length = static_cast<std::uint8_t>(count + 3);
  std::uint8_t sum = static_cast<std::uint8_t>(length + (address >> 8) + address);
  out += 'S';
  out += type;
  objfmt::AppendHex2(out, length);
  objfmt::AppendHex4(out, address);
  for (std::uint32_t i = 0; i < count; ++i) {
    sum = static_cast<std::uint8_t>(sum + data[i]);
    objfmt::AppendHex2(out, data[i]);
  }
  // S-records take the one's complement: with no data and address 0 the sum is 03 and the checksum
  // FC. With a count of 0 the data pointer is never read, so it may be null.
  objfmt::AppendHex2(out, static_cast<std::uint8_t>(~sum));
  out += '\n';
}

}  // namespace

std::string SRecordText(const Link& link) {
  std::string out;
  const std::string name = Trimmed(FirstModuleName(link));
  AppendSRecord(out, '0', 0, reinterpret_cast<const std::uint8_t*>(name.data()),
                static_cast<std::uint32_t>(name.size()));
  std::uint32_t records = 0;
  ForEachPiece(link, [&](std::uint32_t at, std::uint32_t count) {
    AppendSRecord(out, '1', static_cast<std::uint16_t>(at), &link.memory[at], count);
    ++records;
  });
  // The address field carries the number of S1 records here; the S0 header is not counted.
  AppendSRecord(out, '5', static_cast<std::uint16_t>(records), nullptr, 0);
  // Without an entry point the closing record carries address 0.
  AppendSRecord(out, '9', link.entry.value_or(0), nullptr, 0);
  return out;
}

std::string BinaryImage(const Link& link, const Options& options) {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  // A given range fixes the size of the image: written bytes outside it are dropped, and the
  // result is all fill when nothing inside was written.
  if (options.range) {
    lo = options.range->first;
    hi = options.range->second;
  } else {
    const std::vector<AddressRun> runs = WrittenRuns(link);
    if (runs.empty()) return {};
    // Relies on the runs coming in ascending order, so that the first and last bound the image.
    lo = runs.front().lo;
    hi = runs.back().hi;
  }
  std::string out;
  out.reserve(hi - lo + 1);
  for (std::uint32_t a = lo; a <= hi; ++a) {
    // The writer entry, not the byte value, tells whether an address was written. Runs
    // 0x0100-0x0101 and 0x0104-0x0104 give 5 bytes, the third and fourth being fill.
    out += static_cast<char>(link.writer[a] >= 0 ? link.memory[a] : options.fill);
  }
  return out;
}

std::string AbsoluteModuleText(const Link& link, const std::tm& now) {
  objfmt::StringSink sink;
  objfmt::RecordWriter records;
  const std::string name = FirstModuleName(link);
  records.SetModuleName(name);
  records.StartModule();
  records.ModuleHeader(sink, 0);
  // Sorting pointers leaves the link's own symbol order alone.
  std::vector<const GlobalSymbol*> globals;
  for (const GlobalSymbol& symbol : link.globals) globals.push_back(&symbol);
  std::sort(globals.begin(), globals.end(),
            [](const GlobalSymbol* a, const GlobalSymbol* b) { return a->name < b->name; });
  for (const GlobalSymbol* symbol : globals) {
    records.NamedField(sink, objfmt::Tag::kEntryAbsolute, symbol->value, symbol->name);
  }
  for (const AddressRun& run : WrittenRuns(link)) {
    records.NumberField(sink, objfmt::Tag::kLoadAbsolute, static_cast<std::uint16_t>(run.lo));
    std::uint32_t a = run.lo;
    for (; a + 1 <= run.hi; a += 2) {
      // The byte at the lower address is the high half of the word: 12 34 becomes 1234 hex.
      records.NumberField(sink, objfmt::Tag::kWordAbsolute,
                          static_cast<std::uint16_t>(link.memory[a] << 8 | link.memory[a + 1]));
    }
    // True only for a run of odd length. For 0x0100-0x0102 the loop stops with a at 0x0102, the
    // one byte left; for 0x0100-0x0101 it is already past the end.
    if (a == run.hi) records.ByteField(sink, link.memory[a]);
  }
  if (link.entry) records.NumberField(sink, objfmt::Tag::kStartAbsolute, *link.entry);
  const auto date = objfmt::RunDateText(now);
  const auto time = objfmt::RunTimeText(now);
  records.WriteTrailer(sink, std::string_view(date.data(), date.size()),
                       std::string_view(time.data(), time.size()));
  return std::move(sink.Text());
}

std::string ImageText(const Link& link, const Options& options, const std::tm& now) {
  switch (options.format) {
    case Format::kSrec:
      return SRecordText(link);
    case Format::kBin:
      return BinaryImage(link, options);
    case Format::kMpo:
      return AbsoluteModuleText(link, now);
    case Format::kIhex:
      break;
  }
  // Intel HEX is reached by leaving the switch, so every path returns a text.
  return IntelHexText(link);
}

std::string MapText(const Link& link) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\n"; };
  // A symbol of the memory description has no module.
  auto moduleName = [&](int m) {
    return m < 0 ? std::string("(memory)") : Trimmed(link.modules[m].name);
  };

  line("Modules:");
  for (const Module& module : link.modules) {
    line("  " + Padded(Trimmed(module.name), 8) + "  program " + Hex4(module.programBase) +
         " size " + Hex4(module.programSize) + "  data " + Hex4(module.dataBase) + " size " +
         Hex4(module.dataSize) + "  " + link.files[module.file]);
  }
  line("");
  line("Commons:");
  if (link.commons.empty()) line("  (none)");
  for (const Common& common : link.commons) {
    line("  " + Padded(Trimmed(common.name), 8) + "  base " + Hex4(common.base) + " size " +
         Hex4(common.size));
  }

  std::vector<const GlobalSymbol*> byName;
  for (const GlobalSymbol& symbol : link.globals) byName.push_back(&symbol);
  std::sort(byName.begin(), byName.end(),
            [](const GlobalSymbol* a, const GlobalSymbol* b) { return a->name < b->name; });
  line("");
  line("Global symbols by name:");
  if (byName.empty()) line("  (none)");
  for (const GlobalSymbol* s : byName) {
    line("  " + Padded(Trimmed(s->name), 8) + Hex4(s->value) + "  " + moduleName(s->module));
  }
  // Starts from the name order and sorts stably, so symbols at the same address stay in name
  // order.
  std::vector<const GlobalSymbol*> byAddress = byName;
  std::stable_sort(
      byAddress.begin(), byAddress.end(),
      [](const GlobalSymbol* a, const GlobalSymbol* b) { return a->value < b->value; });
  line("");
  line("Global symbols by address:");
  if (byAddress.empty()) line("  (none)");
  for (const GlobalSymbol* s : byAddress) {
    line("  " + Hex4(s->value) + "  " + Padded(Trimmed(s->name), 8) + moduleName(s->module));
  }

  line("");
  line("Unresolved secondary references:");
  if (link.unresolved.empty()) line("  (none)");
  for (const UnresolvedReference& u : link.unresolved) {
    line("  " + Padded(Trimmed(u.name), 8) + moduleName(u.module));
  }

  line("");
  line("Local symbols:");
  if (link.locals.empty()) line("  (none)");
  for (const LocalSymbol& local : link.locals) {
    line("  " + Hex4(local.value) + "  " + Padded(Trimmed(local.name), 8) +
         moduleName(local.module));
  }

  line("");
  line("Entry point: " + (link.entry ? Hex4(*link.entry) : std::string("(none)")));
  line("");
  line("Written:");
  const std::vector<AddressRun> runs = WrittenRuns(link);
  if (runs.empty()) line("  (none)");
  for (const AddressRun& run : runs) {
    // Both ends belong to the run: 0100-01FF counts 256 bytes.
    line("  " + Hex4(run.lo) + "-" + Hex4(run.hi) + "  " + std::to_string(run.hi - run.lo + 1) +
         " bytes");
  }
  return out;
}

std::string SymbolText(const Link& link) {
  // The set both sorts and removes duplicates: a name found at 0100 as a global and as a local
  // gives one line, but at 0100 and 0200 it gives two.
  std::set<std::pair<std::uint16_t, std::string>> symbols;
  for (const GlobalSymbol& s : link.globals) symbols.emplace(s.value, Trimmed(s.name));
  for (const LocalSymbol& s : link.locals) symbols.emplace(s.value, Trimmed(s.name));
  std::string out;
  for (const auto& [value, name] : symbols) out += name + " = $" + Hex4(value) + "\n";
  return out;
}

}  // namespace zarn::link
