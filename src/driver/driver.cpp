#include "driver/driver.h"

#include <memory>
#include <new>

#include "driver/assembly.h"
#include "driver/dialogue.h"
#include "pass1/pass_one.h"
#include "pass2/pass_two.h"
#include "services/services.h"
#include "source/source_stack.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

constexpr std::size_t kMaxCommandLine = 255;

constexpr const char* kUsage =
    "Usage: zarnasm [SOURCE[.EXT]][,[LISTING[.EXT]][,[OBJECT[.EXT]]]][;]\n"
    "\n"
    "Assembles one source file into a paged listing and a relocatable object module.\n"
    "\n"
    "The source, listing and object names are given in this order, separated by\n"
    "commas; an empty entry (\",,\") leaves that file at NUL. A ';' after a name gives\n"
    "its base name to every file not yet named. Files not named on the command line\n"
    "are asked for at the prompts Source File, Listing File and Object File; an\n"
    "empty reply accepts the name offered in brackets.\n"
    "Names are upper-cased. The default base name is NUL, the null device (reads\n"
    "nothing, writes nothing); the default extensions are ASM, LST and MPO.\n"
    "In a shell, quote a ';' so that it reaches the program: zarnasm 'PROG;'\n"
    "\n"
    "Examples:\n"
    "  zarnasm 'PROG;'        PROG.ASM -> PROG.LST and PROG.MPO\n"
    "  zarnasm PROG,,OBJ      PROG.ASM -> no listing (NUL.LST), OBJ.MPO\n"
    "\n"
    "The scratch files $TEMP.DAT and $NLIB.DAT are left in the current directory.\n"
    "\n"
    "Exit status:\n"
    "  0  assembled without errors (warnings allowed)\n"
    "  1  an error diagnostic was listed\n"
    "  2  the source could not be opened, an output file could not be created or\n"
    "     written, or the assembler halted\n"
    "\n"
    "  zarnasm --help      show this text\n"
    "  zarnasm --version   show the banner\n";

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

/// Puts one output in place; a failed close is reported and fails the run.
void CloseOutput(Assembly& as, std::unique_ptr<OutputFile>& file, const std::string& name) {
  if (!file) return;
  if (!file->close()) {
    as.host.consoleWrite("Unable to write " + name + "\n");
    as.outputFailed = true;
  }
  file.reset();
}

/// Drops the outputs of a run that could not do its job: the names keep what they had.
void DiscardOutputs(Assembly& as) {
  for (std::unique_ptr<OutputFile>* file : {&as.object.file, &as.listing.file}) {
    if (*file) (*file)->discard();
    file->reset();
  }
}

/// True (and reported) when the output `output` would overwrite the file `other`
/// (described by `role`), which the run reads or writes as well.
bool Clashes(Assembly& as, const std::string& output, const std::string& other,
             const std::string& role) {
  if (!as.host.sameFile(output, other)) return false;
  as.host.consoleWrite("Unable to write " + output + ": the same file as " + role + " " + other +
                       "\n");
  return true;
}

/// An output named like the source, like the other output or (once pass 1 has seen
/// them) like a COPY file is refused before anything is put under its name.
bool OutputsClash(Assembly& as, bool withCopyFiles) {
  const FileNames& n = as.names;
  if (!withCopyFiles) {
    return Clashes(as, n.listing, n.source, "the source") ||
           Clashes(as, n.object, n.source, "the source") ||
           Clashes(as, n.object, n.listing, "the listing");
  }
  for (const std::string& copied : as.sources.CopiedNames) {
    if (Clashes(as, n.listing, copied, "the COPY file") ||
        Clashes(as, n.object, copied, "the COPY file")) {
      return true;
    }
  }
  return false;
}

/// Leaves a scratch file in the current directory.
void LeaveScratchFile(Assembly& as, const std::string& name, std::string_view data) {
  if (!as.host.replaceFile(name, data)) {
    as.host.consoleWrite("Unable to write " + name + "\n");
    as.outputFailed = true;
  }
}

std::string NlibBytes(const MacroState& macros) {
  std::string bytes;
  bytes.reserve(macros.NlibRecords.size() * kRecordSize);
  for (const BodyRecord& r : macros.NlibRecords) bytes.append(r.data(), r.size());
  return bytes;
}

}  // namespace

int RunAssembler(const std::vector<std::string>& args, Host& host) {
  if (args.size() == 1 && args[0] == "--help") {
    host.consoleWrite(kUsage);
    return kExitOk;
  }
  if (args.size() == 1 && args[0] == "--version") {
    host.consoleWrite(kBanner);
    host.consoleWrite("\n");
    return kExitOk;
  }

  auto assembly = std::make_unique<Assembly>(host);
  Assembly& as = *assembly;
  as.names = RunDialogue(host, CommandLineText(args));

  if (!OpenMainSource(as, as.names.source)) {
    // Nothing is created when the source cannot be read.
    host.consoleWrite(
        "Unable to open " + as.names.source +
        (as.sources.MainOpenError == OpenError::kNotRegular ? ": not a regular file\n" : "\n"));
    host.flushConsole();
    return kExitFailure;
  }
  if (OutputsClash(as, false)) {
    host.flushConsole();
    return kExitFailure;
  }

  bool halted = false;
  bool aborted = false;  // no output is kept
  bool startFailed = false;
  try {
    if (!StartAssembly(as)) {
      as.outputFailed = true;
      startFailed = aborted = true;
    } else {
      PassOne(as);
      if (OutputsClash(as, true)) {
        aborted = true;
      } else {
        RebuildMnemonicTable(as.mnemonics);
        if (!RunPass2(as)) {
          host.consoleWrite("Unable to read " + as.names.source + " again\n");
          aborted = true;
        }
      }
    }
  } catch (const FatalHaltError&) {
    halted = true;
  } catch (const std::bad_alloc&) {
    // An exhausted heap stops the run like an over-long packet request.
    WriteFatalReport(host);
    halted = true;
  }

  if (aborted) {
    // $TEMP.DAT still comes with a created object, also when the listing could not
    // be created after it; the object itself is not kept.
    if (startFailed && as.object.file != nullptr) LeaveScratchFile(as, "$TEMP.DAT", as.temp.data);
    DiscardOutputs(as);
    host.flushConsole();
    return kExitFailure;
  }

  // Whatever was written so far is kept, as at a normal end. $TEMP.DAT is created
  // right after the object file, so a run whose object could not be created has none.
  if (as.object.file != nullptr) LeaveScratchFile(as, "$TEMP.DAT", as.temp.data);
  if (as.macros.NlibCreated) LeaveScratchFile(as, "$NLIB.DAT", NlibBytes(as.macros));
  CloseOutput(as, as.object.file, as.names.object);
  CloseOutput(as, as.listing.file, as.names.listing);

  if (!host.flushConsole()) {
    host.errorWrite("Unable to write the console output\n");
    return kExitFailure;
  }
  if (halted || as.outputFailed) return kExitFailure;
  return as.listing.RunErrorCount > 0 ? kExitErrors : kExitOk;
}

}  // namespace zarn
