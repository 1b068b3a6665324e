/*
 * Turns option-mode arguments into settings or a single error text, and builds the texts that go
 * with a run: usage, version, hint, default file names and the make rule. ParseOptions hands the
 * arguments to a Parser, which walks them from left to right, stops at the first failure and
 * leaves the checks between options to the end. Names and values of -D go through the assembler's
 * own Scanner with a private Diagnostics, so they follow the spelling of the source. The make
 * functions report a refusal through `problem`, where an empty string means success. No file is
 * opened or written here; the results are strings and settings for the caller.
 */
#include "driver/options.h"

#include "services/text.h"
#include "source/diagnostics.h"
#include "source/scanner.h"

#ifndef ZARN_VERSION
#error "ZARN_VERSION is the project's version, set by the build"
#endif

namespace zarn {

// The text is kept in step by hand with Option, Finish and ConstantValue, so a new option or
// changed range has to be entered here too. Adjacent literals join into one string, which is why
// each line carries its own line end.
const char* const kUsage =
    "Usage: zarnasm [OPTION]... SOURCE\n"
    "       zarnasm [SOURCE[.EXT]][,[LISTING[.EXT]][,[OBJECT[.EXT]]]][;]\n"
    "\n"
    "Assembles one source file into a relocatable object module and, on request, a\n"
    "paged listing.\n"
    "\n"
    "Option mode (any argument beginning with '-'): file names are host paths, used\n"
    "as typed; the program never prompts and never reads standard input.\n"
    "  -o FILE              object file (default: SOURCE's file name without its\n"
    "                       directory and extension, plus .mpo)\n"
    "  -l FILE              write the listing to FILE (default: no listing)\n"
    "  -I DIR               search DIR for COPY and MLIB files (repeatable)\n"
    "  -D NAME[=VALUE]      define NAME as an absolute symbol in every module\n"
    "                       (VALUE: 12, >1F, ?101 or 'C'; default 1)\n"
    "  -M                   print the make rule of the object and assemble nothing\n"
    "  -MD                  write the make rule to the object's name with .d\n"
    "  -MF FILE             write the make rule to FILE\n"
    "  -MT TARGET           the rule's target (default: the object file)\n"
    "  -MP                  add an empty rule for every file but the source\n"
    "  --diagnostics=FORM   gnu (default: FILE:LINE:COL: error: TEXT on standard\n"
    "                       error, with the source line and a caret), console (under\n"
    "                       the statement on standard output), json or sarif (one\n"
    "                       document on standard error when the run ends)\n"
    "  --diagnostics-file=FILE  write the json or sarif document to FILE\n"
    "  --no-source-line     gnu form: one line per diagnostic, no source line\n"
    "  --color=WHEN         colour the gnu form: auto (default: when standard error\n"
    "                       is a terminal and NO_COLOR is not set), always, never\n"
    "  --keep-object        keep the object file after errors (by default a run with\n"
    "                       errors writes none and removes an old one)\n"
    "  -q                   no banner and no summary on standard output\n"
    "  --save-temps         leave the scratch files $TEMP.DAT and $NLIB.DAT in the\n"
    "                       current directory (default: a private directory in\n"
    "                       TMPDIR, removed when the run ends)\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show the version and the banner\n"
    "COPY and MLIB files are looked for in the current directory, then in the\n"
    "directory of the file holding the statement, then in each -I directory.\n"
    "\n"
    "Dialogue (no argument beginning with '-'): the source, listing and object names\n"
    "are given in this order, separated by commas; an empty entry (\",,\") leaves\n"
    "that file at NUL. A ';' after a name gives its base name to every file not yet\n"
    "named. Files not named on the command line are asked for at the prompts Source\n"
    "File, Listing File and Object File; an empty reply accepts the name offered in\n"
    "brackets. Names are upper-cased. The default base name is NUL, the null device\n"
    "(reads nothing, writes nothing); the default extensions are ASM, LST and MPO.\n"
    "In a shell, quote a ';' so that it reaches the program: zarnasm 'PROG;'\n"
    "\n"
    "Examples:\n"
    "  zarnasm -o prog.mpo -l prog.lst prog.asm\n"
    "  zarnasm -MD -I include -o out/prog.mpo src/prog.asm\n"
    "  zarnasm 'PROG;'        PROG.ASM -> PROG.LST and PROG.MPO\n"
    "  zarnasm PROG,,OBJ      PROG.ASM -> no listing (NUL.LST), OBJ.MPO\n"
    "\n"
    "The dialogue leaves the scratch files $TEMP.DAT and $NLIB.DAT in the current\n"
    "directory.\n"
    "SOURCE_DATE_EPOCH (seconds since 1970, UTC) fixes the date and time of the\n"
    "outputs.\n"
    "\n"
    "Exit status:\n"
    "  0  assembled without errors (warnings allowed)\n"
    "  1  an error diagnostic was listed\n"
    "  2  a usage error, the source could not be opened, an output file could not\n"
    "     be created or written or would overwrite the source, a COPY file or\n"
    "     another output (the scratch files count as outputs), a malformed\n"
    "     SOURCE_DATE_EPOCH, or the assembler halted\n";

// ZARN_VERSION has to be a string literal, because it is joined to its neighbours by literal
// concatenation before the std::string addition starts.
std::string VersionText() { return "zarnasm " ZARN_VERSION "\n" + std::string(kBanner) + "\n"; }

namespace {

constexpr std::string_view kHelpHint = " (see zarnasm --help)";

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal and
// needs no length check.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

/// True when the token just scanned took all of `text` (the scanner stands past it).
bool ReadWhole(const Scanner& scan, std::string_view text) {
  // Text with a TAB is refused before the column is looked at. Otherwise a token that stops early
  // leaves the column at or below the length: with 12X, a number that ends after 12 does not count
  // as the whole value.
  return text.find('\t') == std::string_view::npos && scan.column > static_cast<int>(text.size());
}

/// NAME as a symbol of the source: a name the scanner reads whole, not a register.
bool SymbolName(std::string_view text, Name6& name) {
  // The scanner and its diagnostics are local, so trying out a name leaves no trace in the run; a
  // complaint shows up as a nonzero diagnosticCount, and the caller words the message.
  Scanner scan;
  Diagnostics diag;
  diag.recordingOn = true;
  LoadLine(scan, text);
  NextChar(scan);
  // Length and first character are tested before the token is read, so an empty text or one of
  // more than six characters is refused without relying on how the scanner treats it.
  if (text.empty() || text.size() > 6 || scan.charClass != CharKind::kLetter) return false;
  NextToken(scan, diag);
  if (scan.tokenKind != Token::kName || !ReadWhole(scan, text) || diag.diagnosticCount != 0) {
    return false;
  }
  // `name` is filled before the register tests, so its content means nothing when the result is
  // false.
  name = scan.tokenName;
  const bool digitsFollow = name[1] >= '0' && name[1] <= '9';
  if (name == MakeName6("A") || name == MakeName6("B")) return false;
  // R or P followed by digits up to the blank padding is a register: R1 and P12 are refused, while
  // R1X leaves the loop at X and is accepted. R alone has no digit in second place and passes as a
  // symbol.
  if ((name[0] == 'R' || name[0] == 'P') && digitsFollow) {
    for (int i = 2; i < 6 && name[i] != ' '; ++i) {
      if (name[i] < '0' || name[i] > '9') return true;
    }
    return false;
  }
  return true;
}

/// VALUE as a constant of the source (decimal, >hex, ?binary, 'c'), optionally
/// negative, in the range of EQU: -32768 to 65535.
bool ConstantValue(std::string_view text, PredefinedSymbol& symbol) {
  // The sign is taken off here and put back after the scan, so the scanner sees just the constant.
  // A second sign, as in --5, stays in the text and does not scan as a number.
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > kLineWidth) return false;
  if (text[0] >= '0' && text[0] <= '9') {
    // The scanner's decimal wraps at 32 bits; more than five digits never fit.
    std::size_t lead = text.find_first_not_of('0');
    // Leading zeros do not count: 0000012 has two significant digits and goes on to the scanner,
    // while 4294967297 is stopped here, since wrapping would turn it into 1. A text of zeros alone
    // has no lead position and passes.
    if (lead != std::string_view::npos && text.size() - lead > 5) return false;
  }
  Scanner scan;
  Diagnostics diag;
  diag.recordingOn = true;
  LoadLine(scan, text);
  NextChar(scan);
  NextToken(scan, diag);
  if (scan.tokenKind != Token::kNumber || !ReadWhole(scan, text) || diag.diagnosticCount != 0) {
    return false;
  }
  // Going through an unsigned 32-bit value keeps a set top bit from reading as a minus sign: a
  // token with all 32 bits set becomes 4294967295 and fails the range test, instead of passing as
  // -1.
  std::int64_t value = static_cast<std::uint32_t>(scan.tokenValue);
  if (negative) value = -value;
  if (value < -32768 || value > 65535) return false;
  // Negative values are stored as their 16-bit two's complement, so -1 becomes 65535. isUnsigned
  // keeps the two apart: it is false for -1 and true for a typed 65535.
  symbol.value = static_cast<std::uint16_t>(value);
  symbol.isUnsigned = value >= 0;
  return true;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

// Holds the state of one parse. The position i_ is a member because Operand moves it on when an
// option takes the following argument.
class Parser {
 public:
  // Only a reference is kept, so the argument vector has to outlive the parser.
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  // An error set by an argument ends the loop before the next one is looked at, so the message
  // reported is that of the leftmost mistake.
  ParsedOptions Run() {
    bool sourcesOnly = false;
    for (i_ = 0; i_ < args_.size() && result_.error.empty(); ++i_) {
      const std::string& a = args_[i_];
      if (sourcesOnly || a.empty() || a[0] != '-') {
        AddSource(a);
      } else if (a == "--") {
        // From here on arguments count as source names even with a leading '-', which lets a file
        // called -x.asm be given after --.
        sourcesOnly = true;
      } else if (a == "-h" || a == "--help") {
        result_.settings.action = OptionSettings::Action::kHelp;
        // Help and version return at once and skip Finish, so they need no source file. A mistake
        // further left still wins, because the loop has then already ended.
        return result_;
      } else if (a == "-V" || a == "--version") {
        result_.settings.action = OptionSettings::Action::kVersion;
        return result_;
      } else {
        Option(a);
      }
    }
    if (result_.error.empty()) Finish();
    return result_;
  }

 private:
  void Fail(std::string message) { result_.error = "zarnasm: " + message + std::string(kHelpHint); }

  void AddSource(const std::string& a) {
    OptionSettings& s = result_.settings;
    if (a.empty()) {
      Fail("empty source file name");
    } else if (!s.source.empty()) {
      Fail("more than one source file: " + Quoted(s.source) + " and " + Quoted(a));
    } else {
      s.source = a;
    }
  }

  /// The operand of `name`: the rest of the argument, else the next argument.
  bool Operand(const std::string& a, std::string_view name, std::string_view what,
               std::string& out) {
    // Both -oprog.mpo and -o prog.mpo give prog.mpo. The following argument is taken whatever it
    // looks like, even with a leading '-', and the increment keeps Run from reading it again as an
    // option.
    if (a.size() > name.size()) {
      out = a.substr(name.size());
    } else if (i_ + 1 < args_.size()) {
      out = args_[++i_];
    } else {
      out.clear();
    }
    // An empty operand fails in the same way as a missing one, so callers store a value only when
    // the result is true.
    if (out.empty()) Fail("option " + Quoted(name) + " needs " + std::string(what));
    return !out.empty();
  }

  // Order matters: options without an operand are compared whole, while those with one are matched
  // by prefix to allow an attached operand. Repeating -o, -l or -MF replaces the earlier value;
  // -MT, -I and -D add to a list in the order given.
  void Option(const std::string& a) {
    OptionSettings& s = result_.settings;
    std::string value;
    if (a == "-q") {
      s.report.quiet = true;
    } else if (a == "-M") {
      s.deps.only = true;
    } else if (a == "-MD") {
      s.deps.alongside = true;
    } else if (a == "-MP") {
      s.deps.phony = true;
      // Noted rather than checked at once, because -M or -MD may still follow. Finish names the
      // last such option seen.
      usedDependencyOption_ = "-MP";
    } else if (StartsWith(a, "-MF")) {
      if (Operand(a, "-MF", "a file name", value)) s.deps.file = value;
      usedDependencyOption_ = "-MF";
    } else if (StartsWith(a, "-MT")) {
      if (Operand(a, "-MT", "a target", value)) s.deps.targets.push_back(value);
      usedDependencyOption_ = "-MT";
    } else if (StartsWith(a, "-o")) {
      if (Operand(a, "-o", "a file name", value)) s.object = value;
    } else if (StartsWith(a, "-l")) {
      if (Operand(a, "-l", "a file name", value)) s.listing = value;
    } else if (StartsWith(a, "-I")) {
      if (Operand(a, "-I", "a directory", value)) s.includeDirs.push_back(value);
    } else if (StartsWith(a, "-D")) {
      if (Operand(a, "-D", "a symbol name", value)) Define(value);
    } else if (StartsWith(a, "--diagnostics=")) {
      // 14 is the length of "--diagnostics=", and has to change with the prefix tested above.
      std::string_view form = std::string_view(a).substr(14);
      if (form == "gnu") {
        s.report.form = DiagnosticForm::kGnu;
      } else if (form == "console") {
        s.report.form = DiagnosticForm::kConsole;
      } else if (form == "json") {
        s.report.form = DiagnosticForm::kJson;
      } else if (form == "sarif") {
        s.report.form = DiagnosticForm::kSarif;
      } else {
        Fail("unknown diagnostics form " + Quoted(form) + ", use gnu, console, json or sarif");
      }
    } else if (a == "--save-temps") {
      s.saveTemps = true;
    } else if (a == "--diagnostics") {
      // The bare spelling gets its own message, as it would otherwise be reported as an unknown
      // option.
      Fail("option '--diagnostics' needs =gnu, =console, =json or =sarif");
    } else if (StartsWith(a, "--diagnostics-file=") && a.size() > 19) {
      s.report.diagnosticsFile = a.substr(19);
    } else if (a == "--diagnostics-file" || a == "--diagnostics-file=") {
      Fail("option '--diagnostics-file' needs =FILE");
    } else if (a == "--no-source-line") {
      s.report.sourceLines = false;
    } else if (a == "--keep-object") {
      s.keepObject = true;
    } else if (StartsWith(a, "--color=")) {
      std::string_view when = std::string_view(a).substr(8);
      if (when == "auto") {
        s.colour = ColourMode::kAuto;
      } else if (when == "always") {
        s.colour = ColourMode::kAlways;
      } else if (when == "never") {
        s.colour = ColourMode::kNever;
      } else {
        Fail("unknown colour setting " + Quoted(when) + ", use auto, always or never");
      }
    } else if (a == "--color") {
      Fail("option '--color' needs =auto, =always or =never");
    } else {
      Fail("unknown option " + Quoted(a));
    }
  }

  // The text is split at the first '=', so in X='=' the value is the quoted character '='. Without
  // '=' the name is the whole text and the value stays 1; X= has an empty value, which
  // ConstantValue refuses. Repeated names are not looked for here.
  void Define(const std::string& text) {
    std::size_t equals = text.find('=');
    std::string_view name = std::string_view(text).substr(0, equals);
    PredefinedSymbol symbol;
    symbol.value = 1;
    if (!SymbolName(name, symbol.name)) {
      Fail("-D " + Quoted(text) + ": " + Quoted(name) +
           " is not a symbol name (a letter, then letters and digits, at most 6, upper case; "
           "not a register)");
      return;
    }
    if (equals != std::string::npos) {
      std::string_view value = std::string_view(text).substr(equals + 1);
      if (!ConstantValue(value, symbol)) {
        Fail("-D " + Quoted(text) + ": " + Quoted(value) +
             " is not a constant from -32768 to 65535 (12, >1F, ?101 or 'C')");
        return;
      }
    }
    result_.settings.defines.push_back(symbol);
  }

  // Holds the checks that need the complete settings. Run calls it only when no argument failed,
  // so it cannot replace an earlier message.
  void Finish() {
    const OptionSettings& s = result_.settings;
    if (s.source.empty()) {
      Fail("no source file");
    } else if (!usedDependencyOption_.empty() && !s.deps.only && !s.deps.alongside) {
      Fail("option " + Quoted(usedDependencyOption_) + " needs -M or -MD");
    } else if (!s.report.diagnosticsFile.empty() && s.report.form != DiagnosticForm::kJson &&
               s.report.form != DiagnosticForm::kSarif) {
      Fail("option '--diagnostics-file' needs --diagnostics=json or --diagnostics=sarif");
    }
  }

  const std::vector<std::string>& args_;
  std::size_t i_ = 0;
  ParsedOptions result_;
  std::string usedDependencyOption_;
};

/// The position of the last extension's '.' in the file name part of `path`.
std::size_t ExtensionDot(std::string_view path) {
  // Both separators count, and a dot has to lie after the first character of the file name:
  // dir.d/prog and .profile have no extension, while src/prog.asm gives the dot before asm.
  // Callers pass the npos result straight to substr, which then keeps the whole text.
  std::size_t slash = path.find_last_of("/\\");
  std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot <= nameStart) return std::string_view::npos;
  return dot;
}

}  // namespace

// Keeps a message that quotes a file name on one line. It is meant for reading: backslashes are
// copied as they are, so the original name cannot be recovered from the result.
std::string ShownName(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      shown += c;
    }
  }
  return shown;
}

// Writes a name so that make reads it back as one file name in the given role, or sets `problem`
// and returns an empty string. Callers have to test `problem`, not the result, since an empty name
// also gives an empty result.
std::string MakeEscaped(std::string_view name, MakeRole role, std::string& problem) {
  const bool target = role == MakeRole::kTarget;
  auto refuse = [&problem, name](std::string_view why) {
    problem = "make cannot read the file name '" + ShownName(name) + "' in a rule (" +
              std::string(why) + ")";
    return std::string();
  };
  // Characters this function has no escape for are refused before anything is written, so the loop
  // below deals only with names it can express.
  if (name.find_first_of("\n\r") != std::string_view::npos) {
    return refuse("a line end ends the rule");
  }
  if (name.find(';') != std::string_view::npos) return refuse("';' starts a recipe");
  if (name.find('=') != std::string_view::npos) {
    return refuse("'=' makes the line a variable assignment");
  }
  if (target && name.find('\t') != std::string_view::npos) {
    return refuse("a TAB cannot be part of a target");
  }
  if (!name.empty() && name.back() == '\\') {
    return refuse("a '\\' at the end of a name escapes what follows it");
  }
  // This concerns prerequisites only; the same name is accepted as a target.
  if (!target && !name.empty() && name.back() == ')' && name.find('(') != std::string_view::npos) {
    return refuse("NAME(MEMBER) names a member of an archive");
  }
  std::string out;
  // A leading ~ becomes ./~, which is the same file but is not expanded by make.
  if (!name.empty() && name[0] == '~') out += "./";  // not the home folder
  int slashes = 0;  // backslashes written just before the character in hand
  for (char c : name) {
    switch (c) {
      case ' ':
      case '\t':
      case '#':
        // A blank, TAB or '#' after 2N+1 backslashes is N backslashes and the
        // character itself.
        out.append(static_cast<std::size_t>(slashes), '\\');
        // The N backslashes of the name are already in `out`; N more and this one make 2N+1. One
        // backslash before a blank thus comes out as three backslashes and the blank.
        out += '\\';
        break;
      case ':':
      case '*':
      case '?':
      case '[':
        out += '\\';
        break;
      case '%':
        // In a target % would make a pattern rule; in the prerequisites of an ordinary rule it is
        // a plain character and stays bare.
        if (target) out += '\\';
        break;
      case '|':
        // Among prerequisites a bare | starts the order-only ones, so it is escaped there and left
        // alone in a target.
        if (!target) out += '\\';
        break;
      case '$':
        // Make reads $$ as one $: this adds the first, and the common line after the switch the
        // second.
        out += '$';
        break;
      default:
        break;
    }
    out += c;
    slashes = c == '\\' ? slashes + 1 : 0;
  }
  // Clearing on success lets a caller reuse one string over many names without an old refusal
  // being taken for a new one.
  problem.clear();
  return out;
}

// A lone - or -- is enough to choose option mode. Empty arguments are passed over, which also
// guards the look at the first character.
bool IsOptionMode(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '-') return true;
  }
  return false;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) { return Parser(args).Run(); }

// The directory is dropped, so src/prog.asm gives prog.mpo in the current directory. A name
// without an extension keeps all its characters: prog gives prog.mpo.
std::string DefaultObjectName(std::string_view source) {
  std::size_t slash = source.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  std::size_t dot = ExtensionDot(name);
  return std::string(name.substr(0, dot)) + ".mpo";
}

// Returns an empty string when no hint is due. A comma or semicolon in an argument marks dialogue
// syntax and silences the hint; a lower-case letter or a slash suggests a host path and calls for
// it.
std::string OptionModeHint(const std::vector<std::string>& args) {
  bool hostPath = false;
  for (const std::string& a : args) {
    if (a.find_first_of(",;") != std::string::npos) return {};
    if (a.find_first_of("abcdefghijklmnopqrstuvwxyz/") != std::string::npos) hostPath = true;
  }
  // This return also covers an empty argument list, which front() below could not take.
  if (!hostPath) return {};
  std::string command = "zarnasm -l LISTING SOURCE";
  // A name the shell takes as it is can be shown in the command to type.
  const std::string& only = args.front();
  if (args.size() == 1 &&
      only.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                             "._+/-") == std::string::npos) {
    const std::string object = DefaultObjectName(only);
    // The 4 removes the .mpo that DefaultObjectName has just added: src/prog.asm gives zarnasm -l
    // prog.lst src/prog.asm.
    command = "zarnasm -l " + object.substr(0, object.size() - 4) + ".lst " + only;
  }
  return "zarnasm: note: this is the file-name dialogue (names upper-cased, no directories); "
         "for option mode type " +
         command + " (see zarnasm --help)\n";
}

// Unlike DefaultObjectName this keeps the directory, so the rule lands beside the object:
// out/prog.mpo gives out/prog.d.
std::string DependencyFileName(std::string_view object) {
  return std::string(object.substr(0, ExtensionDot(object))) + ".d";
}

// Targets are written exactly as passed, so the caller has to supply them in make's spelling; file
// names are escaped here. When the result is false, `rule` holds an unfinished text that must not
// be used.
bool DependencyRule(const std::vector<std::string>& targets, const std::vector<std::string>& files,
                    bool phony, std::string& rule, std::string& problem) {
  rule.clear();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) rule += ' ';
    rule += targets[i];
  }
  rule += ':';
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = MakeEscaped(files[i], MakeRole::kPrerequisite, problem);
    if (!problem.empty()) return false;
    // The first file follows the colon on the same line; later ones go on lines of their own,
    // joined by a backslash at the end of the line before.
    rule += i == 0 ? " " : " \\\n ";
    rule += name;
  }
  rule += '\n';
  if (phony) {
    // Starts at 1 because the first file is the source, which gets no empty rule. With the empty
    // rules, make does not stop when a COPY file named in an old rule has been deleted.
    for (std::size_t i = 1; i < files.size(); ++i) {
      // The name is escaped again because the roles differ: % needs a backslash here and | does
      // not, and a name with a TAB that passed as a prerequisite is refused as a target.
      const std::string name = MakeEscaped(files[i], MakeRole::kTarget, problem);
      if (!problem.empty()) return false;
      rule += '\n';
      rule += name;
      rule += ":\n";
    }
  }
  return true;
}

}  // namespace zarn
