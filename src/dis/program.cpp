/*
 * Runs the disassembler from its arguments to the written source. The arguments become an Options,
 * which a Program then works through: it checks the output name, reads the image, gathers symbols
 * and info, disassembles, has the result reassembled and compared, and writes it last. Each step
 * needs the results of those before it, held in `image_` and `knowledge_`, and the first failure
 * prints its message and ends the run with a status. All files, console output and messages go
 * through the Host, and the reassembler is passed in as well, so a caller can supply its own of
 * either.
 */
#include "dis/program.h"

#include <cstdio>
#include <memory>

#include "dis/decoder.h"
#include "dis/disassembler.h"
#include "dis/image.h"
#include "dis/info.h"
#include "dis/messages.h"
#include "host/memory_host.h"
#include "link/linker.h"
#include "link/options.h"

namespace zarn::dis {

namespace {

// Printed whole by --help. The option names are spelled here and again in ParseOptions, so a
// change to one needs the other.
constexpr std::string_view kUsage =
    "Usage: zarndis [options] FILE\n"
    "Writes the image in FILE as source that assembles back to the same bytes.\n"
    "\n"
    "Options:\n"
    "  -o FILE          output file (default: standard output)\n"
    "  -f FORMAT        input ihex, srec, bin or mpo (default: by the extension, as\n"
    "                   zarnlink chooses it: .s19 .srec .mot srec, .bin .rom bin,\n"
    "                   .mpo mpo, anything else ihex)\n"
    "  --base=ADDR      bin: the address of the first byte (default 0)\n"
    "  -s FILE          symbols: NAME = $XXXX lines as zarnlink -s writes them\n"
    "                   (repeatable)\n"
    "  -i FILE          info file: code, bytes, words, text LO-HI; label NAME ADDR\n"
    "                   [comment]; entry ADDR; comment ADDR text (repeatable)\n"
    "  --entry=ADDR     trace code from ADDR (repeatable)\n"
    "  --no-verify      do not check that the output reassembles to the image\n"
    "  --addresses      each line's address and bytes as a trailing comment\n"
    "  -h, --help       this text\n"
    "  -V, --version    the version\n"
    "\n"
    "Addresses: 0xF000, 61440, 0170000 (octal), >F000 or $F000.\n"
    "\n"
    "Exit status: 0 written, 2 bad usage or an input that cannot be read or is\n"
    "malformed, 3 the output would not reassemble to the image (a fault of zarndis).\n";

#ifndef ZARN_VERSION
#error "ZARN_VERSION is the project's version, set by the build"
#endif
// ZARN_VERSION has to be a quoted string literal, since it is joined to its neighbours at compile
// time.
constexpr std::string_view kVersion = "zarndis " ZARN_VERSION "\n";

// The command line after parsing. The `...Given` flags tell an explicit value from a default: `-f`
// switches off the choice by extension, and a given `base` causes a warning when the input is not
// binary.
struct Options {
  std::string input;
  std::string output;  // empty: standard output
  link::Format format = link::Format::kIhex;
  bool formatGiven = false;
  std::uint16_t base = 0;
  bool baseGiven = false;
  std::vector<std::string> symbolFiles;
  std::vector<std::string> infoFiles;
  std::vector<std::uint16_t> entries;
  bool verify = true;
  bool addresses = false;
  bool help = false;
  bool version = false;
};

// Parses the address of a long option and, on failure, writes a message that names the option in
// `what`.
bool AddressOption(const std::string& text, const char* what, std::uint16_t& address,
                   std::string& error) {
  if (ParseAddress(text, address)) return true;
  error = Text(Message::kBadAddress, {text, what});
  return false;
}

// Fills `options` from left to right, so a later single-valued option replaces an earlier one
// while -s, -i and --entry collect. It returns false with the text for the user in `error` and
// prints nothing itself.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  bool ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters and so counts as a file name. After "--"
    // everything does, which lets an input name begin with a dash.
    if (ended || arg.size() < 2 || arg[0] != '-') {
      if (!options.input.empty()) {
        error = Text(Message::kTwoInputs, {options.input, arg});
        return false;
      }
      options.input = arg;
      continue;
    }
    if (arg == "--") {
      ended = true;
      continue;
    }
    if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      // Without an '=' the position is npos, and substr then yields the whole argument.
      const std::string name = arg.substr(0, equals);
      const bool hasValue = equals != std::string::npos;
      std::string value = hasValue ? arg.substr(equals + 1) : std::string();
      const bool takesValue = name == "--base" || name == "--entry";
      if (!takesValue && hasValue) {
        error = Text(Message::kNoArgumentAllowed, {name});
        return false;
      }
      if (takesValue && !hasValue) {
        if (i + 1 >= args.size()) {
          error = Text(Message::kMissingArgument, {name});
          return false;
        }
        // Takes the next argument as the value and moves past it, so "--base 0xF000" reads like
        // "--base=0xF000". The next argument is taken even when it starts with a dash.
        value = args[++i];
      }
      if (name == "--base") {
        if (!AddressOption(value, "--base", options.base, error)) return false;
        options.baseGiven = true;
      } else if (name == "--entry") {
        std::uint16_t entry = 0;
        if (!AddressOption(value, "--entry", entry, error)) return false;
        options.entries.push_back(entry);
      } else if (name == "--no-verify") {
        options.verify = false;
      } else if (name == "--addresses") {
        options.addresses = true;
      } else if (name == "--help") {
        options.help = true;
      } else if (name == "--version") {
        options.version = true;
      } else {
        error = Text(Message::kUnknownOption, {name});
        return false;
      }
      continue;
    }
    // A cluster of short options: "-h", "-oFILE", "-o FILE".
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      if (letter == 'h' || letter == 'V') {
        (letter == 'h' ? options.help : options.version) = true;
        continue;
      }
      if (std::string_view("ofsi").find(letter) == std::string_view::npos) {
        error = Text(Message::kUnknownOption, {std::string("-") + letter});
        return false;
      }
      std::string value;
      // Gets references to both indexes, since the value may be the rest of this argument or the
      // one that follows.
      if (!link::ShortOptionValue(args, i, k, value)) {
        error = Text(Message::kMissingArgument, {std::string("-") + letter});
        return false;
      }
      switch (letter) {
        case 'o':
          options.output = value;
          break;
        case 'f': {
          // The linker's own message is discarded in favour of kBadFormat, which lists the formats
          // as this program words them.
          std::string ignored;
          if (!link::ParseFormat(value, options.format, ignored)) {
            error = Text(Message::kBadFormat, {value});
            return false;
          }
          options.formatGiven = true;
          break;
        }
        case 's':
          options.symbolFiles.push_back(value);
          break;
        default:
          options.infoFiles.push_back(value);
          break;
      }
      // An option with a value ends the cluster: in "-hoFILE" the letter h sets help, then o takes
      // "FILE" and no letter of it is read as an option.
      break;
    }
  }
  // Help and version need no input file. This comes after the loop, so a bad option elsewhere on
  // the line is still reported first.
  if (options.help || options.version) return true;
  if (options.input.empty()) {
    error = Text(Message::kNoInput);
    return false;
  }
  // Waits until the loop is done, because -f may stand after the file name.
  if (!options.formatGiven) options.format = link::FormatForName(options.input);
  return true;
}

// Names the format for the header comment. Intel HEX is returned after the switch, so the function
// has a result on every path.
const char* FormatName(link::Format format) {
  switch (format) {
    case link::Format::kSrec:
      return "S-records";
    case link::Format::kBin:
      return "a binary image";
    case link::Format::kMpo:
      return "an absolute module";
    case link::Format::kIhex:
      break;
  }
  return "Intel HEX";
}

// Writes an address in the '>' form for messages and the header. Only the low 16 bits are kept,
// and small values are padded: 0xF gives ">000F". The longest text is five characters and the
// terminator, which fits the buffer.
std::string Hex4(std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, ">%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

/// "1 entry point", "2 entry points".
std::string Counted(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// One run over one image. It keeps references to the options, the host and the reassembler, so
// these must outlive it; the image and the knowledge are its own and start empty.
class Program {
 public:
  Program(const Options& options, Host& host, const Reassembler& reassemble)
      : options_(options), host_(host), reassemble_(reassemble) {}

  // Returns the exit status. Symbol files are read before info files, whatever their order on the
  // command line. Warnings about entries or --base do not change the status.
  int Run() {
    if (!OutputApart()) return kFailure;
    if (!ReadImage()) return kFailure;
    for (const std::string& name : options_.symbolFiles) {
      if (!ReadKnowledge(name, false)) return kFailure;
    }
    for (const std::string& name : options_.infoFiles) {
      if (!ReadKnowledge(name, true)) return kFailure;
    }
    if (options_.baseGiven && options_.format != link::Format::kBin) {
      Say(Text(Message::kBaseIgnored));
    }
    Settings settings;
    settings.addresses = options_.addresses;
    // Only the command line's entries go into the settings. Those from info files reach
    // Disassemble through `knowledge_`, which is why the two lists are checked for stray addresses
    // in separate loops.
    settings.entries = options_.entries;
    for (std::uint16_t e : settings.entries) {
      if (!image_.Has(e)) Say(Text(Message::kEntryOutside, {Hex4(e)}));
    }
    for (std::uint16_t e : knowledge_.entries) {
      if (!image_.Has(e)) Say(Text(Message::kEntryOutside, {Hex4(e)}));
    }
    // The header needs the image and all the knowledge, so it is built only after every input has
    // been read.
    settings.header = Header();
    const DecodeTable table = BuildDecodeTable();
    Disassembly d = Disassemble(image_, knowledge_, settings, table);
    if (!options_.verify) return Write(RenderSource(d.lines)) ? kWritten : kFailure;
    const RoundTrip trip = Verify(d.lines, image_, options_.addresses, reassemble_);
    // Returns before Write, which is where the output file is created, so a failed check leaves an
    // existing file as it was.
    if (!trip.identical) {
      Say(Text(Message::kNoConvergence, {trip.problem}));
      return kNotReproduced;
    }
    Summary(d, trip);
    // Writes the text that Verify found identical and does not render `d.lines` again, since lines
    // may have fallen back to BYTE on the way.
    return Write(trip.source) ? kWritten : kFailure;
  }

 private:
  void Say(const std::string& text) { host_.ErrorWrite("zarndis: " + text + "\n"); }
  // Gives "FILE:12: error: ..." for a line, or "FILE: error: ..." when the line is 0 and the fault
  // concerns the whole file.
  void SayAt(const std::string& file, int line, const std::string& text) {
    host_.ErrorWrite(file + ":" + (line > 0 ? std::to_string(line) + ":" : std::string()) +
                     " error: " + text + "\n");
  }

  /// The output never replaces a file the run reads.
  bool OutputApart() {
    if (options_.output.empty()) return true;
    // Pairs each input with the option it came from, for the message. The pointers refer to
    // strings in `options_`, which does not change during the run.
    std::vector<std::pair<const char*, const std::string*>> inputs = {{"input", &options_.input}};
    for (const std::string& s : options_.symbolFiles) inputs.emplace_back("-s", &s);
    for (const std::string& i : options_.infoFiles) inputs.emplace_back("-i", &i);
    for (const auto& [what, name] : inputs) {
      if (host_.SameFile(options_.output, *name, NulName::kOrdinary)) {
        Say(Text(Message::kSameFile, {"-o", options_.output, what, *name}));
        return false;
      }
    }
    return true;
  }

  // Opens an input and reports a failure itself, so callers need only test for null and return.
  std::unique_ptr<InputFile> Open(const std::string& name) {
    OpenError why = OpenError::kNone;
    auto file = host_.OpenRead(name, NulName::kOrdinary, &why);
    if (!file) {
      Say(Text(Message::kCannotOpen, {name}) +
          (why == OpenError::kNotRegular ? ": not a regular file" : ""));
    }
    return file;
  }

  // Fills `image_` by the chosen format. Success means at least one byte is present, which Header
  // relies on when it takes the first and last run.
  bool ReadImage() {
    auto file = Open(options_.input);
    if (!file) return false;
    InputFault fault;
    bool ok = true;
    switch (options_.format) {
      case link::Format::kIhex:
        ok = ReadIntelHex(*file, image_, fault);
        break;
      case link::Format::kSrec:
        ok = ReadSRecords(*file, image_, fault);
        break;
      case link::Format::kBin:
        ok = ReadBinary(file->ReadRest(), options_.base, image_, fault);
        break;
      // Returns directly because ReadModule reports its own faults and makes its own test for an
      // empty image.
      case link::Format::kMpo:
        return ReadModule(file->ReadRest());
    }
    if (!ok) {
      SayAt(options_.input, fault.line, fault.text);
      return false;
    }
    if (image_.count == 0) {
      Say(Text(Message::kNoBytes, {options_.input}));
      return false;
    }
    return true;
  }

  /// An absolute module is placed by the linker itself, in memory.
  bool ReadModule(std::string text) {
    // The link runs against a host held in memory, so neither its output nor its messages touch
    // the real one unless they are passed on below.
    MemoryHost linkHost;
    // Input and output share one map of files by name, so the output takes another name when the
    // input is itself called "image.s19".
    const std::string image = options_.input == "image.s19" ? "image2.s19" : "image.s19";
    linkHost.files[options_.input] = std::move(text);
    // The "--" keeps an input name that starts with a dash from being read as a linker option.
    const int status = RunLinker({"-q", "-f", "srec", "-o", image, "--", options_.input}, linkHost);
    if (status != link::kLinked) {
      host_.ErrorWrite(linkHost.errors);
      // The linker's messages are already shown; this adds what they mean here, and only for link
      // errors, not for other failures.
      if (status == link::kLinkErrors) {
        Say(Text(Message::kNotAbsolute, {options_.input, "it does not link on its own"}));
      }
      return false;
    }
    auto records = MakeTextInput(std::move(linkHost.files[image]));
    InputFault fault;
    if (!ReadSRecords(*records, image_, fault)) {
      // Reported without a line number, as the line would be one of the generated S-records and
      // not of the user's file.
      Say(Text(Message::kNotAbsolute, {options_.input, fault.text}));
      return false;
    }
    image_.entry.reset();  // the linker writes a start record always
    if (image_.count == 0) {
      Say(Text(Message::kNoBytes, {options_.input}));
      return false;
    }
    return true;
  }

  // Adds one file to `knowledge_`, reading it as an info file or a symbol file by `info`.
  bool ReadKnowledge(const std::string& name, bool info) {
    auto file = Open(name);
    if (!file) return false;
    InputFault fault;
    const bool ok = info ? ReadInfoFile(*file, name, knowledge_, fault)
                         : ReadSymbolFile(*file, name, knowledge_, fault);
    if (!ok) SayAt(name, fault.line, fault.text);
    return ok;
  }

  // Builds the comment lines that open the source. The image must hold a byte, as front() and
  // back() need at least one run.
  std::vector<std::string> Header() const {
    std::vector<std::string> header;
    const std::vector<dis::Run> runs = Runs(image_);
    std::string read = "zarndis: " + options_.input + ", " + FormatName(options_.format);
    if (options_.format == link::Format::kBin) read += " from " + Hex4(options_.base);
    header.push_back(read);
    header.push_back(std::to_string(image_.count) + " bytes in " + std::to_string(runs.size()) +
                     (runs.size() == 1 ? " run" : " runs") + ", " + Hex4(runs.front().lo) + " to " +
                     Hex4(runs.back().hi));
    // A start address is only mentioned. It is not added to the entry points, so the user has to
    // repeat it with --entry to have it traced.
    if (image_.entry) {
      header.push_back("start address " + Hex4(*image_.entry) +
                       " given by the image (traced only with --entry)");
    }
    int codeRanges = 0;
    // The comparison adds 1 or 0, so this counts the ranges of kind kCode.
    for (const InfoRange& r : knowledge_.ranges) codeRanges += r.kind == RangeKind::kCode;
    const std::size_t entries = options_.entries.size() + knowledge_.entries.size();
    // Tells which way the code was found: with neither entry points nor code ranges there is
    // nothing to trace from, and the image is swept.
    if (entries == 0 && codeRanges == 0) {
      header.push_back("code: swept from the lowest address of each run");
    } else {
      header.push_back("code: traced from " + Counted(entries, "entry point") + " and " +
                       Counted(static_cast<std::size_t>(codeRanges), "code range") +
                       "; the rest is data");
    }
    for (const std::string& s : options_.symbolFiles) header.push_back("symbols: " + s);
    for (const std::string& i : options_.infoFiles) header.push_back("info: " + i);
    // Written before the check has run. It holds all the same, because Run writes no source when
    // the reassembled bytes differ.
    header.push_back(options_.verify ? "checked: this text reassembles to the image byte for byte"
                                     : "not checked against the image (--no-verify)");
    return header;
  }

  // Reports through Say, and so to the error output, which keeps the report out of a source
  // written to standard output.
  void Summary(const Disassembly& d, const RoundTrip& trip) {
    Say(std::to_string(image_.count) + " bytes, " + std::to_string(d.instructions) +
        " instructions, " + std::to_string(d.labels) + " automatic labels; reassembled " +
        std::to_string(trip.passes) + (trip.passes == 1 ? " time" : " times") + ", identical; " +
        std::to_string(trip.fallbacks.size()) + (trip.fallbacks.size() == 1 ? " line" : " lines") +
        " fell back to BYTE");
    // Limits the list of fallback lines: with 23 of them, 20 are shown and then "and 3 more".
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < trip.fallbacks.size() && i < kShown; ++i) {
      const Fallback& f = trip.fallbacks[i];
      Say(Hex4(f.address) + ": " + f.said + ": " + f.why);
    }
    if (trip.fallbacks.size() > kShown) {
      Say("and " + std::to_string(trip.fallbacks.size() - kShown) + " more");
    }
  }

  // Sends the finished text to the console or to the output file, and reports a failure itself.
  bool Write(const std::string& text) {
    if (options_.output.empty()) {
      host_.ConsoleWrite(text);
      // Flushed here so that a failed write to standard output becomes a failure status and not a
      // silent loss.
      if (!host_.FlushConsole()) {
        Say(Text(Message::kCannotWrite, {"standard output"}));
        return false;
      }
      return true;
    }
    auto file = host_.Create(options_.output, NulName::kOrdinary);
    if (!file) {
      Say(Text(Message::kCannotWrite, {options_.output}));
      return false;
    }
    file->Write(text);
    // The outcome of the write is judged by Close alone, so its result must not be dropped.
    if (!file->Close()) {
      Say(Text(Message::kCannotWrite, {options_.output}));
      return false;
    }
    return true;
  }

  const Options& options_;
  Host& host_;
  const Reassembler& reassemble_;
  Image image_;
  Knowledge knowledge_;
};

}  // namespace

}  // namespace zarn::dis

namespace zarn {

// The usual entry, which checks the output with the project's own reassembler.
int RunDisassembler(const std::vector<std::string>& args, Host& host) {
  return RunDisassembler(args, host, dis::Reassemble);
}

int RunDisassembler(const std::vector<std::string>& args, Host& host,
                    const dis::Reassembler& reassemble) {
  using namespace dis;
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    // The options could not be parsed, so there is no Program yet and the name prefix is added by
    // hand.
    host.ErrorWrite("zarndis: " + error + "\n");
    return kFailure;
  }
  // Help comes before version, so when both are given only the help text is printed.
  if (options.help) {
    host.ConsoleWrite(kUsage);
    return host.FlushConsole() ? kWritten : kFailure;
  }
  if (options.version) {
    host.ConsoleWrite(kVersion);
    return host.FlushConsole() ? kWritten : kFailure;
  }
  return Program(options, host, reassemble).Run();
}

}  // namespace zarn
