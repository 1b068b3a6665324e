/*
 * Turns the command line into an Options value. ParseOptions walks the arguments once and sends
 * each to the inputs, to the long option handler or through a cluster of short letters; the
 * handlers check their value, store it and describe a failure in `error`. Checks that involve
 * several options, and the choice of the output format, wait until the walk is over, so options
 * may come in any order. ParseNumber, ParseFormat, FormatForName and ShortOptionValue also stand
 * outside the file's private part for use elsewhere.
 */
#include "link/options.h"

#include <cctype>

#include "link/messages.h"

namespace zarn::link {

namespace {

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and a plain char above 0x7F may
  // be negative, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any radix in use, so the single test `digit >= radix` in ParseNumber rejects other
  // characters together with digits too high for the radix.
  return 99;
}

/// A number for `what`, at most `max`; false with the usage message in `error`.
bool NumberArgument(const std::string& text, const char* what, std::uint32_t max,
                    std::uint32_t& value, std::string& error) {
  // Parses with the widest limit so that a well-formed number above `max` gets its own message:
  // "70000" for an address parses here and then fails below as above 0xFFFF, while "12x" is a bad
  // number.
  if (!ParseNumber(text, 0xFFFFFFFF, value)) {
    error = Text(Message::kBadNumber, {text, what});
    return false;
  }
  if (value > max) {
    // The limit is spelled out for the two values of `max` in use, 0xFF and 0xFFFF. A caller with
    // another limit needs its own text here.
    error = Text(Message::kNumberTooLarge, {what, text, max == 0xFF ? "0xFF" : "0xFFFF"});
    return false;
  }
  return true;
}

bool AddressArgument(const std::string& text, const char* what, std::uint16_t& address,
                     std::string& error) {
  std::uint32_t value = 0;
  if (!NumberArgument(text, what, 0xFFFF, value, error)) return false;
  address = static_cast<std::uint16_t>(value);
  return true;
}

// The word before '=' is matched without regard to case. "common:abc=0x200" is stored as the name
// "ABC   " with address 0x200, in the same blank-padded form of 6 characters that module records
// use.
bool SectionBase(const std::string& text, Options& options, std::string& error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = Text(Message::kBadSectionBase, {text});
    return false;
  }
  const std::string key = Lower(text.substr(0, equals));
  std::uint16_t address = 0;
  // The address is parsed before the key is looked at, so with both wrong it is the number that
  // gets reported.
  if (!AddressArgument(text.substr(equals + 1), "-T", address, error)) return false;
  if (key == "program") {
    options.programBase = address;
  } else if (key == "data") {
    options.dataBase = address;
  } else if (key == "common") {
    options.commonBase = address;
  } else if (key.rfind("common:", 0) == 0) {
    // 7 is the length of "common:". What remains up to the '=' is the name, which may be empty.
    std::string name = Upper(text.substr(7, equals - 7));
    if (name.size() > 6) {
      error = Text(Message::kCommonNameTooLong, {name});
      return false;
    }
    // Done before the padding, since a padded empty name would be six blanks and could no longer
    // be recognised as empty.
    if (name.empty()) name = "$BLANK";
    name.resize(6, ' ');
    for (CommonBase& given : options.commonBases) {
      if (given.name6 == name) {
        given.address = address;  // the last one given counts
        return true;
      }
    }
    options.commonBases.push_back({name, address});
  } else {
    error = Text(Message::kBadSectionBase, {text});
    return false;
  }
  return true;
}

bool Range(const std::string& text, Options& options, std::string& error) {
  // The search starts at the second character, so a leading '-' is never taken as the separator:
  // "-5" has no separator and is a bad range, and "-5-9" fails on the number "-5".
  const size_t dash = text.find('-', 1);
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  if (dash == std::string::npos) {
    error = Text(Message::kBadRange, {text});
    return false;
  }
  if (!NumberArgument(text.substr(0, dash), "--range", 0xFFFF, lo, error) ||
      !NumberArgument(text.substr(dash + 1), "--range", 0xFFFF, hi, error)) {
    return false;
  }
  // Equal bounds pass and give a range of one address.
  if (lo > hi) {
    error = Text(Message::kBadRange, {text});
    return false;
  }
  options.range = {static_cast<std::uint16_t>(lo), static_cast<std::uint16_t>(hi)};
  options.rangeText = text;
  return true;
}

/// Applies the short option `letter` with its argument.
bool ShortOption(char letter, const std::string& value, Options& options,
                 std::optional<Format>& format, std::string& error) {
  // An empty name or word is a slip, never "not given".
  if (value.empty()) {
    error = Text(Message::kEmptyArgument, {std::string("-") + letter});
    return false;
  }
  switch (letter) {
    case 'o':
      options.output = value;
      return true;
    case 'f': {
      Format f{};
      if (!ParseFormat(value, f, error)) return false;
      format = f;
      return true;
    }
    case 'm':
      options.mapFile = value;
      return true;
    case 's':
      options.symbolFile = value;
      return true;
    case 'T':
      return SectionBase(value, options, error);
    case 'l':
      options.libraries.push_back(value);
      return true;
    case 'C':
      options.memoryFile = value;
      return true;
    case 'e':
      // The first character decides between address and symbol: "0170000" and ">F000" are
      // addresses, "F000" is a symbol. Each branch clears what the other one sets, so of several
      // -e options the last counts and the two forms are never both set.
      if (!value.empty() &&
          (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '>')) {
        std::uint16_t address = 0;
        if (!AddressArgument(value, "-e", address, error)) return false;
        options.entryAddress = address;
        options.entrySymbol.clear();
      } else {
        options.entrySymbol = value;
        options.entryAddress.reset();
      }
      return true;
    default:
      return false;
  }
}

/// --max-usage=REGION=PERCENT, PERCENT a number from 0 to 100 with at most two
/// decimals.
bool MaxUsageOption(const std::string& text, Options& options, std::string& error) {
  const size_t equals = text.find('=');
  // Set in advance because every failure below gives the same message, and cleared once the value
  // has passed.
  error = Text(Message::kBadMaxUsage, {text});
  if (equals == 0 || equals == std::string::npos) return false;
  const std::string percent = text.substr(equals + 1);
  std::uint32_t whole = 0;
  std::uint32_t fraction = 0;
  const size_t point = percent.find('.');
  const std::string wholeText = percent.substr(0, point);
  // At most three digits keeps std::stoul far from overflow, and the digit test keeps out the
  // signs and blanks it would accept. An empty whole part, as in ".5", is refused too.
  if (wholeText.empty() || wholeText.size() > 3 ||
      wholeText.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  whole = static_cast<std::uint32_t>(std::stoul(wholeText));
  if (point != std::string::npos) {
    const std::string decimals = percent.substr(point + 1);
    if (decimals.empty() || decimals.size() > 2 ||
        decimals.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    // One decimal means tenths, so it is scaled to hundredths: "87.5" gives 87 * 100 + 5 * 10 =
    // 8750, the same as "87.50".
    fraction = static_cast<std::uint32_t>(std::stoul(decimals)) * (decimals.size() == 1 ? 10 : 1);
  }
  const std::uint32_t hundredths = whole * 100 + fraction;
  // Whole numbers keep the limit exact: "100.00" is 10000 and passes, "100.01" is 10001 and does
  // not.
  if (hundredths > 10000) return false;
  error.clear();
  // Upper case makes "rom=50" and "ROM=80" budgets of the same region, so the second replaces the
  // first.
  const std::string region = Upper(text.substr(0, equals));
  for (MaxUsage& given : options.maxUsage) {
    if (given.region == region) {
      given = {region, hundredths, text};  // the last one given counts
      return true;
    }
  }
  options.maxUsage.push_back({region, hundredths, text});
  return true;
}

/// The long options that take a value, after "=" or as the next argument.
bool TakesValue(const std::string& name) {
  return name == "--fill" || name == "--range" || name == "--report" || name == "--size-diff" ||
         name == "--max-usage";
}

/// A long option; one that takes a value has it after "=" or as the next argument,
/// which `next` then consumes.
bool LongOption(const std::string& arg, const std::string* next, bool& usedNext, Options& options,
                std::string& error) {
  const size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  bool hasValue = equals != std::string::npos;
  std::string value = hasValue ? arg.substr(equals + 1) : std::string();
  // Only options known to take a value may use the next argument; otherwise "--help file" would
  // swallow the file name. The next argument is taken as it is, even when it starts with '-'.
  if (!hasValue && next != nullptr && TakesValue(name)) {
    value = *next;
    hasValue = true;
    usedNext = true;
  }
  if (name == "--help" || name == "--version" || name == "--print-memory-usage") {
    if (hasValue) {
      error = Text(Message::kNoArgumentAllowed, {name});
      return false;
    }
    (name == "--help"      ? options.help
     : name == "--version" ? options.version
                           : options.printMemoryUsage) = true;
    return true;
  }
  if (name == "--report" || name == "--size-diff" || name == "--max-usage") {
    if (!hasValue) {
      error = Text(Message::kMissingArgument, {name});
      return false;
    }
    if (name == "--max-usage") return MaxUsageOption(value, options, error);
    (name == "--report" ? options.reportFile : options.sizeDiffFile) = value;
    return true;
  }
  if (name == "--fill" || name == "--range") {
    if (!hasValue) {
      error = Text(Message::kMissingArgument, {name});
      return false;
    }
    if (name == "--range") return Range(value, options, error);
    std::uint32_t fill = 0;
    if (!NumberArgument(value, "--fill", 0xFF, fill, error)) return false;
    options.fill = static_cast<std::uint8_t>(fill);
    // Tells a fill byte given by the user from the default, even when both have the same value.
    options.fillGiven = true;
    return true;
  }
  error = Text(Message::kUnknownOption, {name});
  return false;
}

// Has to agree with the cases of ShortOption: a letter listed here without a case there would make
// parsing fail with no message, and a case not listed here would never be reached.
constexpr std::string_view kLettersWithArgument = "ofmsTleC";

}  // namespace

// The prefix picks the radix: '>' or "0x" for hex, a leading 0 for octal, decimal otherwise. Thus
// ">F000", "0xF000", "0170000" and "61440" all give 61440, a lone "0" is decimal, and "08" fails
// because 8 is no octal digit. `value` is left alone on failure.
bool ParseNumber(const std::string& text, std::uint32_t max, std::uint32_t& value) {
  int radix = 10;
  size_t start = 0;
  if (!text.empty() && text[0] == '>') {
    radix = 16;
    start = 1;
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    start = 2;
  } else if (text.size() > 1 && text[0] == '0') {
    radix = 8;
    start = 1;
  }
  // Catches the empty text and a prefix with no digits after it, such as ">" or "0x".
  if (start >= text.size()) return false;
  std::uint64_t total = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= radix) return false;
    total = total * radix + digit;
    // Testing after each digit keeps the total at or below `max` before the next step. Even at
    // 0xFFFFFFFF, times 16 plus 15 fits in 64 bits, so a long digit string cannot wrap round to a
    // small number.
    if (total > max) return false;
  }
  value = static_cast<std::uint32_t>(total);
  return true;
}

bool ParseFormat(const std::string& text, Format& format, std::string& error) {
  const std::string name = Lower(text);
  if (name == "ihex") {
    format = Format::kIhex;
  } else if (name == "srec") {
    format = Format::kSrec;
  } else if (name == "bin") {
    format = Format::kBin;
  } else if (name == "mpo") {
    format = Format::kMpo;
  } else {
    error = Text(Message::kBadFormat, {text});
    return false;
  }
  return true;
}

Format FormatForName(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a directory: "out.d/image" has no extension and gives
  // ihex, while "out.d/image.ROM" gives bin.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return Format::kIhex;
  }
  const std::string ext = Lower(name.substr(dot + 1));
  if (ext == "s19" || ext == "srec" || ext == "mot") return Format::kSrec;
  if (ext == "bin" || ext == "rom") return Format::kBin;
  if (ext == "mpo") return Format::kMpo;
  return Format::kIhex;  // .hex, .ihx and anything else
}

// `k` is the letter's position in args[i]. For "-oFILE" the rest of the argument is the value; for
// "-qo FILE" nothing follows the letter, so the next argument is used and `i` moves on to it,
// which keeps the caller's loop from reading it again. False means neither was there.
bool ShortOptionValue(const std::vector<std::string>& args, std::size_t& i, std::size_t k,
                      std::string& value) {
  const std::string& arg = args[i];
  if (k + 1 < arg.size()) {
    value = arg.substr(k + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return false;
  }
  return true;
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  // Held apart until the end so that -f wins over the extension of the output name, wherever the
  // two stand on the command line.
  std::optional<Format> format;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as inputs, as does
    // everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      bool usedNext = false;
      const std::string* next = i + 1 < args.size() ? &args[i + 1] : nullptr;
      if (!LongOption(arg, next, usedNext, options, error)) return false;
      if (options.help || options.version) return true;  // the rest is not read
      if (usedNext) ++i;
      continue;
    }
    // A cluster of short options: "-q", "-oFILE", "-qo FILE".
    for (size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      if (letter == 'q') {
        options.quiet = true;
        continue;
      }
      if (letter == 'h' || letter == 'V') {
        (letter == 'h' ? options.help : options.version) = true;
        // Ends the parse successfully before the checks after the loop, so asking for help needs
        // no input file. The format is not set on this path.
        return true;
      }
      if (kLettersWithArgument.find(letter) == std::string_view::npos) {
        error = Text(Message::kUnknownOption, {std::string("-") + letter});
        return false;
      }
      std::string value;
      if (!ShortOptionValue(args, i, k, value)) {
        error = Text(Message::kMissingArgument, {std::string("-") + letter});
        return false;
      }
      if (!ShortOption(letter, value, options, format, error)) return false;
      // The value used up the rest of the cluster, so no letters are left to read in this
      // argument.
      break;
    }
  }
  if (options.help || options.version) return true;
  if (options.inputs.empty()) {
    error = Text(Message::kNoInput);
    return false;
  }
  if (!options.memoryFile.empty() && (options.programBase || options.dataBase ||
                                      options.commonBase || !options.commonBases.empty())) {
    error = Text(Message::kTwoPlacings);
    return false;
  }
  if (options.memoryFile.empty() && (options.printMemoryUsage || !options.maxUsage.empty())) {
    // When both options were given without a description, --print-memory-usage is the one named.
    error = Text(Message::kNeedsDescription,
                 {options.printMemoryUsage ? "--print-memory-usage" : "--max-usage"});
    return false;
  }
  options.format = format ? *format : FormatForName(options.output);
  return true;
}

}  // namespace zarn::link
