#include "driver/driver.h"

#include <memory>
#include <new>

#include "driver/assembly.h"
#include "driver/dialogue.h"
#include "driver/options.h"
#include "listing/listing.h"
#include "pass1/pass1_run.h"
#include "pass1/pass_one.h"
#include "pass2/pass2_run.h"
#include "pass2/pass_two.h"
#include "services/fatal_halt.h"
#include "services/records.h"
#include "services/text.h"
#include "source/diagnostic_output.h"
#include "source/source_stack.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

constexpr std::size_t kMaxCommandLine = 255;

std::string CommandLineText(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text.push_back(' ');
    text += args[i];
    if (text.size() >= kMaxCommandLine) break;
  }
  if (text.size() > kMaxCommandLine) text.resize(kMaxCommandLine);
  return text;
}

/// A listing composed for a watcher and read by nobody: unlike the null device it is
/// composed, and nothing is ever put under a name.
class UnreadOutput final : public OutputFile {
 public:
  bool Close() override { return true; }
  void Discard() override {}

 private:
  void Append(std::string_view) override {}
};

std::unique_ptr<OutputFile> MakeUnreadOutput() { return std::make_unique<UnreadOutput>(); }

/// Puts one output in place; a failed close is reported and fails the run.
void CloseOutput(Assembly& as, std::unique_ptr<OutputFile>& file, const std::string& name) {
  if (!file) return;
  if (!file->Close()) {
    ReportRunError(as, "Unable to write " + name, file->WhyFailed());
    as.outputFailed = true;
  }
  file.reset();
}

/// Drops the outputs of a run that could not do its job: the names keep what they had.
void DiscardOutputs(Assembly& as) {
  for (std::unique_ptr<OutputFile>* file : {&as.object.file, &as.listing.file}) {
    if (*file) (*file)->Discard();
    file->reset();
  }
}

/// The host of an option-mode run: the banner goes out before the first console
/// text, so that a run that fails before it writes anything there shows none.
class BannerFirstHost final : public Host {
 public:
  BannerFirstHost(Host& host, bool banner) : host_(host), pending_(banner) {}

  /// Writes the banner now unless it has been written.
  void WriteBanner() {
    if (!pending_) return;
    pending_ = false;
    host_.ConsoleWrite(kBanner);
    host_.ConsoleWrite("\n\n");
  }

  std::unique_ptr<InputFile> OpenRead(const std::string& name, NulName nul, OpenError* why,
                                      std::string* reason) override {
    return host_.OpenRead(name, nul, why, reason);
  }
  std::unique_ptr<OutputFile> Create(const std::string& name, NulName nul,
                                     std::string* reason) override {
    return host_.Create(name, nul, reason);
  }
  bool SameFile(const std::string& a, const std::string& b, NulName nul) override {
    return host_.SameFile(a, b, nul);
  }
  bool RemoveFile(const std::string& name, NulName nul, std::string* reason) override {
    return host_.RemoveFile(name, nul, reason);
  }
  void ConsoleWrite(std::string_view text) override {
    WriteBanner();
    host_.ConsoleWrite(text);
  }
  bool FlushConsole() override { return host_.FlushConsole(); }
  void ErrorWrite(std::string_view text) override { host_.ErrorWrite(text); }
  bool ConsoleReadLine(std::string& line) override { return host_.ConsoleReadLine(line); }
  bool ConsoleInputIsTerminal() override { return host_.ConsoleInputIsTerminal(); }
  std::string MakeScratchDirectory(std::string* reason) override {
    return host_.MakeScratchDirectory(reason);
  }
  void RemoveScratchDirectory(const std::string& dir) override {
    host_.RemoveScratchDirectory(dir);
  }
  std::tm Now() override { return host_.Now(); }
  std::string ClockFault() override { return host_.ClockFault(); }
  bool ErrorIsTerminal() override { return host_.ErrorIsTerminal(); }
  bool EnvironmentVariable(const std::string& name, std::string& value) override {
    return host_.EnvironmentVariable(name, value);
  }
  void HoldStopSignals() override { host_.HoldStopSignals(); }
  void ReleaseStopSignals() override { host_.ReleaseStopSignals(); }
  std::string ExistingName(const std::string& name, NulName nul) override {
    return host_.ExistingName(name, nul);
  }
  std::vector<std::string> ListFiles(const std::string& dir, std::size_t limit) override {
    return host_.ListFiles(dir, limit);
  }

 private:
  Host& host_;
  bool pending_;
};

/// Removes what an earlier run left under the object's name.
void DropObject(Assembly& as) {
  const std::string& name = as.names.object;
  if (name.empty()) return;
  std::string reason;
  if (!as.host.RemoveFile(name, as.names.nul, &reason)) {
    ReportRunError(as, "Unable to remove " + name, reason);
    as.outputFailed = true;
  }
}

/// True (and reported) when the output `output` would overwrite the file `other`
/// (described by `role`), which the run reads or writes as well.
bool Clashes(Assembly& as, const std::string& output, const std::string& other,
             const std::string& role, NulName otherNul) {
  if (output.empty() || other.empty()) return false;  // no file
  if (IsNullDevice(other, otherNul) || !as.host.SameFile(output, other, as.names.nul)) {
    return false;
  }
  ReportRunError(as, "Unable to write " + output + ": the same file as " + role + " " + other);
  return true;
}

/// True (and reported) when `output` would overwrite a COPY file or a macro-library
/// file the run read. They are kept under their names on the host.
bool ClashesWithCopyFile(Assembly& as, const std::string& output) {
  for (const std::string& copied : as.sources.copiedNames) {
    if (Clashes(as, output, copied, "the COPY file", NulName::kOrdinary)) return true;
  }
  for (const std::string& library : as.search.libraryFiles) {
    if (Clashes(as, output, library, "the library file", NulName::kOrdinary)) return true;
  }
  return false;
}

/// An output named like the source, like the other output or (once a pass has seen
/// them) like a COPY or library file is refused before anything is put under its name.
bool OutputsClash(Assembly& as, bool withCopyFiles) {
  const FileNames& n = as.names;
  if (!withCopyFiles) {
    return Clashes(as, n.listing, n.source, "the source", n.nul) ||
           Clashes(as, n.object, n.source, "the source", n.nul) ||
           Clashes(as, n.object, n.listing, "the listing", n.nul);
  }
  return ClashesWithCopyFile(as, n.listing) || ClashesWithCopyFile(as, n.object);
}

/// The names of the scratch files, in the current directory or a scratch directory.
constexpr const char* kTempFileName = "$TEMP.DAT";
constexpr const char* kNlibFileName = "$NLIB.DAT";

/// Where the scratch files of a run go.
enum class ScratchPlace {
  kNone,              // nowhere (-M: nothing is written)
  kCurrentDirectory,  // left in the current directory (the dialogue, --save-temps)
  kOwnDirectory,      // a private directory under TMPDIR, removed when the run ends
};

/// What happens after the passes, besides the object and the listing.
struct RunExtras {
  ScratchPlace scratch = ScratchPlace::kCurrentDirectory;
  bool dependencies = false;   // write the make rule
  std::string dependencyFile;  // empty: standard output
  std::vector<std::string> targets;
  bool phony = false;
  BannerFirstHost* banner = nullptr;  // option mode: the banner, once a run gets that far
  bool objectDespiteErrors = true;    // false: a run with errors leaves no object
};

/// True (and reported) when the make rule would overwrite the source, an output or
/// (once pass 1 has seen them) a COPY file.
bool RuleFileClashes(Assembly& as, const RunExtras& extras, bool withCopyFiles) {
  const std::string& rule = extras.dependencyFile;
  if (!extras.dependencies || rule.empty()) return false;
  const FileNames& n = as.names;
  if (withCopyFiles) return ClashesWithCopyFile(as, rule);
  return Clashes(as, rule, n.source, "the source", n.nul) ||
         Clashes(as, rule, n.object, "the object", n.nul) ||
         Clashes(as, rule, n.listing, "the listing", n.nul);
}

/// The scratch files replace whatever is under their names when the run ends, so
/// neither may be the source, an output, the make rule or (once pass 1 has seen
/// them) a COPY file. In a directory of their own they meet none of these.
bool ScratchFilesClash(Assembly& as, const RunExtras& extras, bool withCopyFiles) {
  if (extras.scratch != ScratchPlace::kCurrentDirectory) return false;
  const FileNames& n = as.names;
  for (const char* scratch : {kTempFileName, kNlibFileName}) {
    if (withCopyFiles) {
      if (ClashesWithCopyFile(as, scratch)) return true;
      continue;
    }
    if (Clashes(as, scratch, n.source, "the source", n.nul) ||
        Clashes(as, scratch, n.listing, "the listing", n.nul) ||
        Clashes(as, scratch, n.object, "the object", n.nul) ||
        (extras.dependencies &&
         Clashes(as, scratch, extras.dependencyFile, "the make rule", n.nul))) {
      return true;
    }
  }
  return false;
}

/// The scratch directory of a run: made when the run needs one, removed with the
/// files in it when the run ends, whatever its outcome.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(Host& host) : host_(host) {}
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    if (!dir_.empty()) host_.RemoveScratchDirectory(dir_);
  }
  /// Makes the directory; false (and reported) when it cannot.
  bool Make(Assembly& as) {
    std::string reason;
    dir_ = host_.MakeScratchDirectory(&reason);
    if (dir_.empty()) {
      ReportRunProblem(host_, as.report, "Unable to create a scratch directory", reason);
    }
    return !dir_.empty();
  }
  /// The path of the scratch file `name`: in the directory once made, else in the
  /// current directory.
  std::string Path(const char* name) const { return dir_.empty() ? name : dir_ + "/" + name; }

 private:
  Host& host_;
  std::string dir_;
};

/// A file of the run waiting to be put in place: created and written, not closed.
struct PendingFile {
  std::string name;
  std::unique_ptr<OutputFile> file;
};

/// Creates `name` with `data` for putting in place later; a file that cannot be
/// created is reported and fails the run.
void PrepareFile(Assembly& as, std::vector<PendingFile>& pending, const std::string& name,
                 std::string_view data) {
  std::string reason;
  std::unique_ptr<OutputFile> file = as.host.Create(name, as.names.nul, &reason);
  if (!file) {
    ReportRunError(as, "Unable to write " + name, reason);
    as.outputFailed = true;
    return;
  }
  file->Write(data);
  pending.push_back({name, std::move(file)});
}

/// Puts a prepared file in place; a failure is reported and fails the run.
void PlaceFile(Assembly& as, PendingFile& pending) { CloseOutput(as, pending.file, pending.name); }

std::string NlibBytes(const MacroState& macros) {
  std::string bytes;
  bytes.reserve(macros.nlibRecords.size() * kRecordSize);
  for (const BodyRecord& r : macros.nlibRecords) bytes.append(r.data(), r.size());
  return bytes;
}

/// Both passes over the source named in `as.names`; the exit status.
int AssemblePasses(Assembly& as, const RunExtras& extras) {
  Host& host = as.host;
  if (!OpenMainSource(as, as.names.source, as.names.nul)) {
    // Nothing is created when the source cannot be read.
    // The console keeps its words; the other forms give the system's reason.
    const bool notRegular = as.sources.mainOpenError == OpenError::kNotRegular;
    if (as.report.form == DiagnosticForm::kConsole) {
      ReportRunProblem(
          host, as.report,
          "Unable to open " + as.names.source + (notRegular ? ": not a regular file" : ""));
    } else {
      ReportRunError(as, "Unable to open " + as.names.source, as.sources.mainOpenReason);
    }
    host.FlushConsole();
    return kExitFailure;
  }
  if (OutputsClash(as, false) || RuleFileClashes(as, extras, false) ||
      ScratchFilesClash(as, extras, false)) {
    host.FlushConsole();
    return kExitFailure;
  }
  ScratchDirectory scratchDir(host);
  if (extras.scratch == ScratchPlace::kOwnDirectory && !scratchDir.Make(as)) {
    host.FlushConsole();
    return kExitFailure;
  }
  const bool scratchFiles = extras.scratch != ScratchPlace::kNone;

  bool halted = false;
  bool aborted = false;  // no output is kept
  bool startFailed = false;
  try {
    if (!StartAssembly(as)) {
      as.outputFailed = true;
      startFailed = aborted = true;
    } else {
      // A watcher sees the bytes and locations of every listed line, so the listing
      // is composed for it even when nobody reads it.
      if (as.observer != nullptr && !Composed(as.listing)) as.listing.file = MakeUnreadOutput();
      PassOne(Pass1Run(as));
      if (OutputsClash(as, true) || RuleFileClashes(as, extras, true) ||
          ScratchFilesClash(as, extras, true)) {
        aborted = true;
      } else {
        RebuildMnemonicTable(as.mnemonics);
        if (!RunPass2(Pass2Run(as))) {
          ReportRunError(as, "Unable to read " + as.names.source + " again");
          aborted = true;
        }
      }
    }
  } catch (const FatalHaltError&) {
    halted = true;
  } catch (const FatalDiagnostic&) {
    // A fatal diagnostic (a missing COPY file) leaves no output, nor an old object.
    DiscardOutputs(as);
    DropObject(as);
    host.FlushConsole();
    return kExitErrors;
  } catch (const std::bad_alloc&) {
    // An exhausted heap stops the run like an over-long packet request.
    if (as.report.form == DiagnosticForm::kConsole) {
      WriteFatalReport(host);
    } else {
      WriteProgramLine(host, "fatal error: out of memory");
    }
    halted = true;
  }

  if (!aborted && !halted &&
      (OutputsClash(as, true) || RuleFileClashes(as, extras, true) ||
       ScratchFilesClash(as, extras, true))) {
    aborted = true;  // a library file first read in the second pass
  }

  // The rule describes a finished object; a halted or failed run leaves none.
  std::string rule;
  if (!aborted && extras.dependencies && !halted) {
    std::string problem;
    if (!DependencyRule(extras.targets, as.search.filesRead, extras.phony, rule, problem)) {
      ReportRunError(as, "Unable to write the make rule: " + problem);
      aborted = true;
    }
  }

  if (aborted) {
    // $TEMP.DAT still comes with a created object, also when the listing could not
    // be created after it; the object itself is not kept.
    if (scratchFiles && startFailed && as.object.file != nullptr) {
      std::vector<PendingFile> scratch;
      PrepareFile(as, scratch, scratchDir.Path(kTempFileName), as.temp.data);
      StopSignalsHeld held(host);
      for (PendingFile& file : scratch) PlaceFile(as, file);
    }
    DiscardOutputs(as);
    host.FlushConsole();
    return kExitFailure;
  }

  // Whatever was written so far is kept, as at a normal end. $TEMP.DAT is created
  // right after the object file, so a run whose object could not be created has none.
  // Every file is complete under its temporary name before the first is put in
  // place, and the stop signals wait until the last one is, so that a run stopped
  // meanwhile leaves all files old or all new.
  std::vector<PendingFile> scratch;
  if (scratchFiles) {
    if (as.object.file != nullptr)
      PrepareFile(as, scratch, scratchDir.Path(kTempFileName), as.temp.data);
    if (as.macros.nlibCreated)
      PrepareFile(as, scratch, scratchDir.Path(kNlibFileName), NlibBytes(as.macros));
  }
  // As compilers do, a run with errors leaves no object (nor one of an earlier run),
  // unless asked to; the listing shows the errors.
  const bool dropObject = !extras.objectDespiteErrors && !halted && !as.names.object.empty() &&
                          as.listing.runErrorCount > 0;
  // The rule describes a finished object; a halted or failed run leaves none.
  std::vector<PendingFile> ruleFile;
  const bool withRule = extras.dependencies && !halted && !dropObject;
  if (withRule && !extras.dependencyFile.empty() && !as.outputFailed) {
    PrepareFile(as, ruleFile, extras.dependencyFile, rule);
  }
  {
    StopSignalsHeld held(host);
    for (PendingFile& file : scratch) PlaceFile(as, file);
    if (dropObject) {
      if (as.object.file) as.object.file->Discard();
      as.object.file.reset();
      DropObject(as);
    }
    CloseOutput(as, as.object.file, as.names.object);
    CloseOutput(as, as.listing.file, as.names.listing);
    for (PendingFile& file : ruleFile) {
      if (as.outputFailed) {
        file.file->Discard();
      } else {
        PlaceFile(as, file);
      }
    }
  }
  if (withRule && extras.dependencyFile.empty() && !as.outputFailed) host.ConsoleWrite(rule);

  // A run that got to its end shows the banner even when it wrote nothing else.
  if (extras.banner != nullptr && !halted && !as.outputFailed) extras.banner->WriteBanner();
  if (!host.FlushConsole()) {
    host.ErrorWrite("Unable to write the console output\n");
    return kExitFailure;
  }
  if (halted || as.outputFailed) return kExitFailure;
  return as.listing.runErrorCount > 0 ? kExitErrors : kExitOk;
}

/// The passes, then the json or sarif document of every diagnostic of the run.
int Assemble(Assembly& as, const RunExtras& extras) {
  const int status = AssemblePasses(as, extras);
  if (!WriteDiagnosticDocument(as.host, as.report, as.log, ZARN_VERSION)) return kExitFailure;
  return status;
}

/// Whether the gnu form is coloured: --color=always or never as given; auto when
/// standard error is a terminal and NO_COLOR is unset or empty.
bool ColourWanted(ColourMode mode, Host& host) {
  if (mode != ColourMode::kAuto) return mode == ColourMode::kAlways;
  std::string noColour;
  if (host.EnvironmentVariable("NO_COLOR", noColour) && !noColour.empty()) return false;
  return host.ErrorIsTerminal();
}

int RunDialogueMode(const std::vector<std::string>& args, Host& host,
                    const ExpansionLimits& limits) {
  auto assembly = std::make_unique<Assembly>(host);
  Assembly& as = *assembly;
  as.macros.limits = limits;
  // A person who typed host paths learns of option mode before the first prompt.
  if (host.ConsoleInputIsTerminal()) {
    if (std::string hint = OptionModeHint(args); !hint.empty()) host.ErrorWrite(hint);
  }
  as.names = RunDialogue(host, CommandLineText(args));
  if (as.names.refused) {
    WriteProgramLine(host,
                     "no usable file name was given; names with directories need option mode "
                     "(see zarnasm --help)");
    host.FlushConsole();
    return kExitFailure;
  }
  return Assemble(as, RunExtras{});
}

}  // namespace

int RunOptionMode(const OptionSettings& s, Host& outside, const ExpansionLimits& limits,
                  AssemblyObserver* observer) {
  BannerFirstHost host(outside, !s.report.quiet && !s.deps.only);
  auto assembly = std::make_unique<Assembly>(host);
  Assembly& as = *assembly;
  as.macros.limits = limits;
  as.observer = observer;
  as.search.recording = observer != nullptr;  // a watcher learns every file read
  as.report = s.report;
  as.report.colour = ColourWanted(s.colour, host);
  // The console form reports as the dialogue does, and a watcher (an editor) wants
  // every diagnostic; the command line's other forms stop at a missing COPY file.
  as.report.copyFatal = s.report.form != DiagnosticForm::kConsole && observer == nullptr;
  as.search.extended = true;
  as.search.directories = s.includeDirs;
  as.predefined = s.defines;

  RunExtras extras;
  extras.scratch = s.saveTemps ? ScratchPlace::kCurrentDirectory : ScratchPlace::kOwnDirectory;
  const std::string object = s.object.empty() ? DefaultObjectName(s.source) : s.object;
  as.names.nul = NulName::kOrdinary;  // typed paths: nul.asm is a file like any other
  as.names.source = s.source;
  as.names.object = object;
  as.names.listing = s.listing;  // empty: no listing
  if (s.deps.only || s.deps.alongside) {
    as.search.recording = true;
    extras.dependencies = true;
    // -MT targets are make text (a variable in one is expanded); the object is a name.
    extras.targets = s.deps.targets;
    if (extras.targets.empty()) {
      std::string problem;
      extras.targets.push_back(MakeEscaped(object, MakeRole::kTarget, problem));
      if (!problem.empty()) {
        ReportRunError(as, "Unable to write the make rule: " + problem);
        return kExitFailure;
      }
    }
    extras.phony = s.deps.phony;
    extras.dependencyFile = s.deps.file;
    if (s.deps.only) {
      // The rule alone: the source is read through both passes, nothing is written.
      as.names.object.clear();
      as.names.listing.clear();
      as.report.quiet = true;
      extras.scratch = ScratchPlace::kNone;
    } else if (extras.dependencyFile.empty()) {
      extras.dependencyFile = DependencyFileName(object);
    }
  }

  extras.banner = &host;
  extras.objectDespiteErrors = s.keepObject;
  return Assemble(as, extras);
}

int RunAssembler(const std::vector<std::string>& args, Host& host) {
  return RunAssembler(args, host, ExpansionLimits{});
}

[[gnu::noinline]] int RunAssembler(const std::vector<std::string>& args, Host& host,
                                   const ExpansionLimits& limits) {
  ParsedOptions parsed;
  const bool optionMode = IsOptionMode(args);
  if (optionMode) {
    parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
      host.ErrorWrite(parsed.error + "\n");
      return kExitUsage;
    }
    if (parsed.settings.action == OptionSettings::Action::kHelp) {
      host.ConsoleWrite(kUsage);
      return kExitOk;
    }
    if (parsed.settings.action == OptionSettings::Action::kVersion) {
      host.ConsoleWrite(VersionText());
      return kExitOk;
    }
  }
  // The clock goes into every output: a setting that cannot be honoured stops the run
  // before anything is asked or written.
  if (std::string fault = host.ClockFault(); !fault.empty()) {
    WriteProgramLine(host, fault);
    return kExitFailure;
  }
  return optionMode ? RunOptionMode(parsed.settings, host, limits, nullptr)
                    : RunDialogueMode(args, host, limits);
}

}  // namespace zarn
