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

/// Closes one output; a failed close is reported and fails the run.
void CloseOutput(Assembly& as, std::unique_ptr<OutputFile>& file, const std::string& name) {
  if (!file) return;
  if (!file->close()) {
    as.host.consoleWrite("Unable to write " + name + "\n");
    as.outputFailed = true;
  }
  file.reset();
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
    host.consoleWrite("Unable to open " + as.names.source + "\n");
    return kExitFailure;
  }

  bool halted = false;
  try {
    if (StartAssembly(as)) {
      PassOne(as);
      RebuildMnemonicTable(as.mnemonics);
      RunPass2(as);
    } else {
      as.outputFailed = true;
    }
  } catch (const FatalHaltError&) {
    halted = true;
  } catch (const std::bad_alloc&) {
    // An exhausted heap stops the run like an over-long packet request.
    WriteFatalReport(host);
    halted = true;
  }

  // Whatever was written so far is kept, as at a normal end. $TEMP.DAT is created
  // right after the object file, so a run whose object could not be created has none.
  if (as.object.file != nullptr) LeaveScratchFile(as, "$TEMP.DAT", as.temp.data);
  if (as.macros.NlibCreated) LeaveScratchFile(as, "$NLIB.DAT", NlibBytes(as.macros));
  CloseOutput(as, as.object.file, as.names.object);
  CloseOutput(as, as.listing.file, as.names.listing);

  if (halted || as.outputFailed) return kExitFailure;
  return as.listing.RunErrorCount > 0 ? kExitErrors : kExitOk;
}

}  // namespace zarn
