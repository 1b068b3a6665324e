// Option mode: the conventional command line `zarnasm [OPTION]... SOURCE`, taken
// whenever an argument begins with '-'. File names are host paths used as typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/reporting.h"
#include "source/symbols.h"

namespace zarn {

/// Make dependencies: -M, -MD, -MF, -MT, -MP.
struct DependencyOptions {
  bool only = false;                 // -M: write the rule (stdout unless -MF) and assemble nothing
  bool alongside = false;            // -MD: write the rule while assembling
  std::string file;                  // -MF: where the rule goes
  std::vector<std::string> targets;  // -MT, in order; default the object file
  bool phony = false;                // -MP: an empty rule for every file but the source
};

/// Option mode's defaults: the gnu form, and a COPY file that cannot be opened stops the run.
inline Reporting OptionModeReporting() {
  Reporting r;
  r.form = DiagnosticForm::kGnu;
  r.copyFatal = true;
  return r;
}

struct OptionSettings {
  enum class Action { kAssemble, kHelp, kVersion };
  Action action = Action::kAssemble;
  std::string source;
  std::string object;   // empty: DefaultObjectName(source)
  std::string listing;  // empty: no listing
  std::vector<std::string> includeDirs;
  std::vector<PredefinedSymbol> defines;
  DependencyOptions deps;
  Reporting report = OptionModeReporting();
  ColourMode colour = ColourMode::kAuto;
  bool keepObject = false;  // --keep-object: the object stays after errors
  bool saveTemps = false;   // --save-temps: the scratch files stay in the current directory
};

struct ParsedOptions {
  OptionSettings settings;
  std::string error;  // a usage error (one line, no line end) when not empty
};

/// True when the arguments are for option mode: one of them begins with '-'.
bool IsOptionMode(const std::vector<std::string>& args);

/// Parses the arguments of option mode. -h/--help and -V/--version stop the parse
/// where they stand; the first usage error does too.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

/// The line written to standard error when the dialogue starts with a terminal on
/// standard input and the command line looks like host paths (an argument with a
/// lower-case letter or a '/', none with the dialogue's ',' or ';'), which points
/// to option mode; empty when the command line does not look so. For one plain
/// argument the line shows the option-mode command for it.
std::string OptionModeHint(const std::vector<std::string>& args);

/// The object file of a source: its file name without the directory and without the
/// last extension, plus ".mpo" ("src/prog.asm" gives "prog.mpo").
std::string DefaultObjectName(std::string_view source);

/// The dependency file of -MD: the object's name with its extension replaced by ".d"
/// ("out/prog.mpo" gives "out/prog.d"; a name without extension gets ".d" added).
std::string DependencyFileName(std::string_view object);

/// Where a file name stands in a make rule: make reads a target (before the colon)
/// and a prerequisite (after it) a little differently.
enum class MakeRole { kTarget, kPrerequisite };

/// A file name written so that GNU make reads it back as that name in `role`:
/// blanks, TABs, '#', ':' and the wildcard characters escaped with '\' (the
/// backslashes before a blank or '#' doubled), '$' doubled, '%' escaped in a target,
/// '|' in a prerequisite, a leading '~' written as "./~". Empty, with the reason in
/// `problem`, for a name no rule can hold: a line end, ';' or '=' anywhere, a TAB in
/// a target, a '\' at the end, or a prerequisite of the form NAME(MEMBER).
std::string MakeEscaped(std::string_view name, MakeRole role, std::string& problem);

/// `name` readable in a message: line ends and TABs written as \n, \r and \t.
std::string ShownName(std::string_view name);

/// The make rule: "TARGET: SOURCE FILE..." with one continuation line per file, and
/// with `phony` an empty rule for every file after the first. The targets are
/// written as given (a target that is a file name comes through MakeEscaped). False,
/// with the reason in `problem`, when a file name cannot be written in a rule.
bool DependencyRule(const std::vector<std::string>& targets, const std::vector<std::string>& files,
                    bool phony, std::string& rule, std::string& problem);

/// The text of --help.
extern const char* const kUsage;

/// The text of --version: the program and the project's version on the first line
/// ("zarnasm 1.1.0"), then the banner.
std::string VersionText();

}  // namespace zarn
