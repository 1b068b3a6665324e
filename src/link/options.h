// The command line of zarnlink: getopt-style options in any order, "--" ends them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::link {

enum class Format { kIhex, kSrec, kBin, kMpo };

/// The base given by -T COMMON:NAME=ADDR for one common.
struct CommonBase {
  std::string name6;  // upper-cased, blank-padded to 6; "$BLANK" for the blank common
  std::uint16_t address = 0;
};

/// --max-usage=REGION=PERCENT: a budget for one region.
struct MaxUsage {
  std::string region;            // upper case
  std::uint32_t hundredths = 0;  // the percent times 100
  std::string text;              // as given, "ROM=90"
};

struct Options {
  std::vector<std::string> inputs;
  std::vector<std::string> libraries;
  std::string output = "a.hex";
  Format format = Format::kIhex;
  std::string mapFile;
  std::string symbolFile;
  std::optional<std::uint16_t> programBase;
  std::optional<std::uint16_t> dataBase;
  std::optional<std::uint16_t> commonBase;
  std::vector<CommonBase> commonBases;
  std::optional<std::uint16_t> entryAddress;
  std::string entrySymbol;  // when -e names a symbol
  std::uint8_t fill = 0xFF;
  bool fillGiven = false;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> range;
  std::string rangeText;
  std::string memoryFile;  // -C: placement by a memory description
  bool printMemoryUsage = false;
  std::string reportFile;    // --report=FILE.json
  std::string sizeDiffFile;  // --size-diff=OLD.json
  std::vector<MaxUsage> maxUsage;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

/// Parses `args` (without the program name). False with a one-line `error` for bad
/// usage. -h/--help and -V/--version stop the parse where they stand.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

/// The argument of the short option at position `k` of args[i]: the rest of that
/// argument ("-oFILE"), else the next argument ("-o FILE"), which `i` then moves
/// to. False when there is none.
bool ShortOptionValue(const std::vector<std::string>& args, std::size_t& i, std::size_t k,
                      std::string& value);

/// Parses an address in C notation (0xF000, 61440, 0170000) or as >F000; false when
/// `text` is no such number or it is above `max`.
bool ParseNumber(const std::string& text, std::uint32_t max, std::uint32_t& value);

/// The format named `text` (ihex, srec, bin or mpo, ignoring case); false with a
/// one-line `error` for any other name.
bool ParseFormat(const std::string& text, Format& format, std::string& error);

/// The format for an output name by its extension (ignoring case); ihex when unknown.
Format FormatForName(const std::string& name);

}  // namespace zarn::link
