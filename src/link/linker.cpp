// The link: read every file, pull library modules, place the sections, resolve the
// symbols, apply the code records to a 64 KB image, then write the outputs.
#include "link/linker.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "link/image.h"
#include "link/memory_description.h"
#include "link/memory_layout.h"
#include "link/memory_reports.h"
#include "link/messages.h"
#include "link/object_input.h"
#include "link/options.h"
#include "link/outputs.h"

namespace zarn::link {

namespace {

using objfmt::Tag;

// The default bases promised here are put into effect by Place: 0 for the program, the end of the
// program for the data and the end of the data for the commons. A change to one needs the other.
constexpr std::string_view kUsage =
    "Usage: zarnlink [options] FILE...\n"
    "Links the object modules of every FILE into one program.\n"
    "\n"
    "Options:\n"
    "  -o FILE              output file (default a.hex)\n"
    "  -f FORMAT            ihex, srec, bin or mpo (default: by the output's extension:\n"
    "                       .hex .ihx ihex, .s19 .srec .mot srec, .bin .rom bin, .mpo mpo)\n"
    "  -m FILE              write a map file\n"
    "  -s FILE              write a symbol file (NAME = $XXXX per line)\n"
    "  -T program=ADDR      base of the program sections (default 0)\n"
    "  -T data=ADDR         base of the data sections (default: after the program)\n"
    "  -T common=ADDR       base of the commons (default: after the data)\n"
    "  -T COMMON:NAME=ADDR  base of the common NAME ($BLANK or empty: the blank common)\n"
    "  -C FILE              place by the memory description FILE (instead of -T)\n"
    "  -l FILE              object library: its modules are loaded when needed\n"
    "  -e NAME|ADDR         entry point, overriding any END entry\n"
    "  --fill=BYTE          bin: value of the gap bytes (default 0xFF)\n"
    "  --range=LO-HI        bin: write exactly this address range\n"
    "  --print-memory-usage\n"
    "                       with -C: the use of each region on standard output\n"
    "  --report=FILE        a JSON report of regions, sections and checksums\n"
    "  --size-diff=OLD      compare with the report OLD: growth per region and module\n"
    "  --max-usage=REGION=PERCENT\n"
    "                       with -C: a region fuller than PERCENT is an error\n"
    "  -q                   no warnings\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show the version\n"
    "\n"
    "Addresses: 0xF000, 61440, 0170000 (octal) or >F000.\n"
    "\n"
    "Exit status: 0 linked, 1 link errors, 2 unreadable or invalid input, an output\n"
    "that cannot be written, or bad usage.\n";

#ifndef ZARN_VERSION
#error "ZARN_VERSION is the project's version, set by the build"
#endif
// The text is joined from adjacent literals at compile time, so ZARN_VERSION must itself be a
// string literal.
constexpr std::string_view kVersion = "zarnlink " ZARN_VERSION "\n";

// Four hex digits are the least, not the most: 0x40 becomes 0x0040, while the address after the
// top, 0x10000, keeps its five.
std::string AddressText(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
  return text;
}

// Both ends belong to the range: lo 0x0100 and hi 0x0103 give "bytes 0x0100-0x0103", which is four
// bytes.
std::string RangeText(std::uint32_t lo, std::uint32_t hi) {
  if (lo == hi) return "byte " + AddressText(lo);
  return "bytes " + AddressText(lo) + "-" + AddressText(hi);
}

/// A section of `size` bytes at `base` that goes above 0xFFFF (an empty one never does).
bool RunsPastTop(std::uint32_t base, std::uint32_t size) {
  // base + size is the address after the last byte, so 0x100 bytes at 0xFF00 end exactly at
  // 0x10000 and fit, while 0x101 bytes do not.
  return size > 0 && base + size > kMemorySize;
}

// Symbols are looked up by blank-padded names, so a name from the command line is padded before
// Global can find it. resize would also cut a longer name, so the caller checks the length first.
std::string Padded6(std::string name) {
  name.resize(objfmt::kNameWidth, ' ');
  return name;
}

/// Messages in the order they arise; warnings are dropped with -q.
struct Report {
  Host& host;
  bool quiet = false;
  int errors = 0;

  // The count decides the exit status: Run writes no output once it is above zero. It grows with
  // -q too, which silences only warnings.
  void Error(const std::string& text) {
    ++errors;
    host.ErrorWrite(text + "\n");
  }
  void Warning(const std::string& text) {
    if (!quiet) host.ErrorWrite(text + "\n");
  }
};

// Performs one link. The phases called by Run fill link_ step by step, first the modules, then
// their bases, the symbols and the image, and each reads what the earlier ones stored. Trouble
// with files or with placement by a description ends the run at once, while link errors are
// counted in report_ and the run goes on to find more. An object serves a single Run, because the
// phases append to the members and move modules out of them.
class Linker {
 public:
  // Both arguments are kept by reference and must outlive the linker.
  Linker(const Options& options, Host& host) : options_(options), host_(host) {
    report_.quiet = options.quiet;
  }

  int Run() {
    if (OutputsClash()) return kLinkFailure;
    // The description is read before the objects because SearchLibraries needs its define= names
    // to know which symbols no library has to supply.
    if (!ReadMemoryInputs()) return kLinkFailure;
    if (!ReadInputs()) return kLinkFailure;
    SearchLibraries();
    if (described_) {
      if (!PlaceInRegions()) return kLinkFailure;
    } else {
      Place();
    }
    // Symbol values are a section base plus an offset, so this has to follow placement.
    DefineGlobals();
    // Comes after DefineGlobals, so that a clash with a module's entry is seen, and before
    // CheckReferences, so that a reference to a description symbol counts as defined.
    DefineDescriptionSymbols();
    CheckReferences();
    CollectLocals();
    ApplyCode();
    ChooseEntry();
    CheckRange();
    CheckMemory();
    // The phases since placement count their errors without stopping, so they are all reported by
    // now, and a link with errors leaves the existing outputs untouched.
    if (report_.errors > 0) return kLinkErrors;
    if (!WriteOutputs()) return kLinkFailure;
    TellMemory();
    return kLinked;
  }

 private:
  /// A device or FIFO, which outputs write in place rather than by renaming.
  bool NotRegularFile(const std::string& name) {
    // OpenRead refuses a device or FIFO with kNotRegular; a name that opens, or fails for another
    // reason, gives false.
    OpenError why = OpenError::kNone;
    return !host_.OpenRead(name, NulName::kOrdinary, &why) && why == OpenError::kNotRegular;
  }

  /// An output over an input would lose the input, and two outputs under one name
  /// would leave only the one renamed last.
  bool OutputsClash() {
    const std::pair<const char*, const std::string*> written[] = {
        {"-o", &options_.output}, {"-m", &options_.mapFile}, {"-s", &options_.symbolFile}};
    for (const auto& [option, output] : written) {
      // An option that was not given has an empty name. A device is not replaced by a rename, so
      // it may serve as input and output at once.
      if (output->empty() || NotRegularFile(*output)) continue;
      for (const auto& [inputs, role] :
           {std::pair{&options_.inputs, "input"}, std::pair{&options_.libraries, "library"}}) {
        for (const std::string& input : *inputs) {
          if (!host_.SameFile(*output, input, NulName::kOrdinary)) continue;
          host_.ErrorWrite("zarnlink: " +
                           Text(Message::kOutputOverInput, {option, *output, role, input}) + "\n");
          return true;
        }
      }
    }
    const std::pair<const char*, const std::string*> outputs[] = {
        {"-o", &options_.output}, {"-m", &options_.mapFile}, {"-s", &options_.symbolFile}};
    // j starts after i, so each pair is compared once and no output with itself.
    for (size_t i = 0; i < std::size(outputs); ++i) {
      for (size_t j = i + 1; j < std::size(outputs); ++j) {
        const auto& [optionA, a] = outputs[i];
        const auto& [optionB, b] = outputs[j];
        // The two names are known to be one file by the time NotRegularFile is asked, so testing
        // the first covers both.
        if (a->empty() || b->empty() || !host_.SameFile(*a, *b, NulName::kOrdinary) ||
            NotRegularFile(*a))
          continue;
        host_.ErrorWrite("zarnlink: " + Text(Message::kSameOutput, {optionA, *a, optionB, *b}) +
                         "\n");
        return true;
      }
    }
    return false;
  }

  // ---- Input -------------------------------------------------------------------
  bool ReadInputs() {
    InputReport input;
    bool ok = true;
    for (const std::string& name : options_.inputs) {
      link_.files.push_back(name);
      // The file's index is its place in link_.files, so the name is pushed first; Module::file
      // leads back to it in messages. With &= the remaining files are read even after a failure,
      // so the errors of all of them are shown together.
      ok &= ReadObjectFile(host_, name, static_cast<int>(link_.files.size()) - 1, loaded_, input);
    }
    for (const std::string& name : options_.libraries) {
      link_.files.push_back(name);
      // Each library gets its own list, in command-line order, apart from the modules that are
      // loaded in any case.
      libraries_.emplace_back();
      ok &= ReadObjectFile(host_, name, static_cast<int>(link_.files.size()) - 1, libraries_.back(),
                           input);
    }
    for (const std::string& message : input.errors) host_.ErrorWrite(message + "\n");
    return ok;
  }

  // Stored names are padded with blanks, hence the trimming, as in "MAIN (main.mpo)".
  std::string Label(const Module& module) const {
    return Trimmed(module.name) + " (" + link_.files[module.file] + ")";
  }

  std::string At(const Module& module, int line) const {
    return link_.files[module.file] + ":" + std::to_string(line) + ": ";
  }

  // ---- Library search ----------------------------------------------------------
  /// Loads `module`; the names it is the first to want go to `newlyWanted`.
  void Take(Module&& module, std::vector<std::string>* newlyWanted = nullptr) {
    const int index = static_cast<int>(link_.modules.size());
    // emplace leaves an existing name alone, so the first definer stays; DefineGlobals reports the
    // later ones.
    for (const NamedRecord& entry : module.entries) defined_.emplace(entry.name, index);
    auto want = [this, newlyWanted](const std::string& name) {
      // insert succeeds only the first time a name is seen, so newlyWanted gets no name that an
      // earlier module already wanted.
      if (wanted_.insert(name).second && newlyWanted != nullptr) newlyWanted->push_back(name);
    };
    for (const NamedRecord& external : module.externals) {
      // Externals with another tag pull in no library module. If nothing defines them they end up
      // in link_.unresolved and count as 0.
      if (external.tag == Tag::kReference) want(external.name);
    }
    for (const NamedRecord& load : module.loadNames) want(load.name);
    // The module is moved away last, after its entries, externals and load names have been read.
    link_.modules.push_back(std::move(module));
  }

  bool Needed(const Module& module) const {
    for (const NamedRecord& entry : module.entries) {
      // An entry has to be both wanted and still missing; a module whose wanted names are all
      // defined elsewhere is left out.
      if (!defined_.count(entry.name) && wanted_.count(entry.name)) return true;
    }
    return false;
  }

  /// Loads the library modules the link needs, in the order of scanning every
  /// library in turn, module by module, and scanning again from the first library
  /// until a whole scan loads nothing: a module pulled in late may need one from a
  /// library named before its own. The scans are not made module by module: the
  /// modules are indexed by the names they define, and a module is looked at only
  /// once a name it defines is wanted, taking the modules in that same order.
  void SearchLibraries() {
    // The modules of the input files are loaded whether needed or not, and first, so a library
    // module is not pulled in for a name they define.
    for (Module& module : loaded_) Take(std::move(module));
    // A define= symbol is defined by the description: no library module is pulled
    // in for it.
    for (const Placement& placement : memory_.placements) {
      for (const std::string& name : placement.define) {
        if (!name.empty()) defined_.emplace(name, -1);
      }
    }
    loaded_.clear();
    // Each library module by its place in a scan, and the places by defined name.
    std::vector<std::pair<size_t, size_t>> places;
    std::unordered_map<std::string, std::vector<size_t>> byEntry;
    for (size_t l = 0; l < libraries_.size(); ++l) {
      for (size_t m = 0; m < libraries_[l].size(); ++m) {
        for (const NamedRecord& entry : libraries_[l][m].entries) {
          // places.size() is the number this module is about to get. Numbers rise library by
          // library: with three modules in the first library, the first module of the second is
          // place 3. Ascending places are therefore the scan order.
          byEntry[entry.name].push_back(places.size());
        }
        places.emplace_back(l, m);
      }
    }
    std::vector<bool> taken(places.size(), false);
    // The places that may be needed: every untaken module defining a name that was
    // wanted while it was undefined. One found not needed when the scan reaches it
    // can become needed again only through a name wanted later, which adds it again.
    std::set<size_t> candidates;
    auto wantName = [&](const std::string& name) {
      if (defined_.count(name) != 0) return;
      auto it = byEntry.find(name);
      if (it == byEntry.end()) return;
      for (size_t place : it->second) {
        if (!taken[place]) candidates.insert(place);
      }
    };
    // wanted_ has no fixed order, but candidates keeps the places sorted, so the load order does
    // not depend on it.
    for (const std::string& name : wanted_) wantName(name);
    size_t cursor = 0;    // the place the current scan has reached
    bool loaded = false;  // whether the current scan has loaded a module
    std::vector<std::string> newlyWanted;
    for (;;) {
      // A candidate below the cursor waits for the next scan. Say place 0 defines B, place 1
      // defines A and refers to B, and the program wants A: the first scan takes 1 and queues 0
      // behind the cursor, the second takes 0, and the third loads nothing and ends the loop.
      auto next = candidates.lower_bound(cursor);
      if (next == candidates.end()) {
        if (!loaded) break;
        loaded = false;
        cursor = 0;
        continue;
      }
      const size_t place = *next;
      candidates.erase(next);
      cursor = place + 1;
      const auto [l, m] = places[place];
      // Another module may have supplied the name since this one was queued.
      if (!Needed(libraries_[l][m])) continue;
      // The Take below moves the module out, so its place must not be queued again.
      taken[place] = true;
      newlyWanted.clear();
      Take(std::move(libraries_[l][m]), &newlyWanted);
      for (const std::string& name : newlyWanted) wantName(name);
      loaded = true;
    }
  }

  // ---- Placement -----------------------------------------------------------------
  void Overflow(const std::string& what, std::uint32_t base, std::uint32_t size,
                const std::string& where) {
    report_.Error(where +
                  Text(Message::kSectionOverflow, {what, AddressText(base), std::to_string(size)}));
  }

  /// Lays one kind of section of every module end to end from `cursor`; returns the
  /// address after the last.
  std::uint32_t PlaceEach(std::uint32_t cursor, std::uint32_t Module::*base,
                          std::uint16_t Module::*size, const char* what) {
    // base and size are pointers to members, so one loop serves both program and data sections.
    // With cursor 0x1000 and sizes 0x20 and 0x30 the bases are 0x1000 and 0x1020, and 0x1050 is
    // returned.
    for (Module& module : link_.modules) {
      module.*base = cursor;
      if (RunsPastTop(cursor, module.*size)) {
        Overflow(std::string(what) + " section of " + Trimmed(module.name), cursor, module.*size,
                 At(module, module.headerLine));
        // This is the module's index, taken from its position in the vector. ApplyCode treats such
        // a module as already reported, so its bytes past the top bring no second error.
        sectionOverflow_.insert(&module - link_.modules.data());
      }
      // The cursor also moves past a section that does not fit, so the non-empty sections after it
      // are reported as well.
      cursor += module.*size;
    }
    return cursor;
  }

  void Place() {
    std::uint32_t cursor = PlaceEach(options_.programBase.value_or(0), &Module::programBase,
                                     &Module::programSize, "program");
    // A given base restarts the cursor, so commons without a base of their own follow the data
    // wherever it was put.
    cursor = PlaceEach(options_.dataBase ? *options_.dataBase : cursor, &Module::dataBase,
                       &Module::dataSize, "data");
    // Has to run before the loop below, because it fills link_.commons; sizedBy matches that list
    // index by index.
    const std::vector<std::pair<const Module*, int>> sizedBy = GatherCommons();
    cursor = options_.commonBase ? *options_.commonBase : cursor;
    std::unordered_set<const CommonBase*> givenUsed;
    for (std::size_t c = 0; c < link_.commons.size(); ++c) {
      Common& common = link_.commons[c];
      const CommonBase* given = GivenBase(common.name);
      common.base = given ? given->address : cursor;
      if (given) {
        givenUsed.insert(given);
      } else {
        // Only commons without a given base take room in the run. With the cursor at 0x2000, A of
        // 0x10 bytes, B given 0x8000 and then C, A gets 0x2000 and C gets 0x2010.
        cursor += common.size;
      }
      if (RunsPastTop(common.base, common.size)) {
        const auto& [module, line] = sizedBy[c];
        report_.Error(At(*module, line) + Text(Message::kCommonOverflow,
                                               {Trimmed(common.name), AddressText(common.base),
                                                std::to_string(common.size), Label(*module)}));
      }
    }
    // givenUsed holds pointers into this same vector, so the loop must go by reference for the
    // addresses to match.
    for (const CommonBase& given : options_.commonBases) {
      if (!givenUsed.count(&given)) {
        report_.Warning("zarnlink: " + Text(Message::kCommonOptionUnused, {Trimmed(given.name6)}));
      }
    }
  }

  /// One common per distinct name, as large as the largest size given for it.
  /// The link's commons, each as large as its largest M record; returns for each the
  /// module and line of the M record that gave it its size (the first of the largest).
  std::vector<std::pair<const Module*, int>> GatherCommons() {
    std::unordered_map<std::string, int> byName;
    std::vector<std::pair<const Module*, int>> sizedBy;
    for (Module& module : link_.modules) {
      for (ModuleCommon& common : module.commons) {
        auto [it, added] = byName.emplace(common.name, static_cast<int>(link_.commons.size()));
        if (added) {
          // The size starts at 0 so that the comparison below also sets the first real size.
          // sizedBy gets its entry here already, which covers a common whose size stays 0.
          link_.commons.push_back({common.name, 0, 0});
          sizedBy.emplace_back(&module, common.line);
        }
        Common& global = link_.commons[it->second];
        // Strictly greater, so the first of equal sizes is kept: sizes 8, 20 and 20 point to the
        // second record.
        if (common.size > global.size) {
          global.size = common.size;
          sizedBy[static_cast<std::size_t>(it->second)] = {&module, common.line};
        }
        // Ties the module's own common to the link's common; SectionBase and CommonIndex depend on
        // this index.
        common.global = it->second;
      }
    }
    return sizedBy;
  }

  const CommonBase* GivenBase(const std::string& name) const {
    // -T names are upper-cased; module names are compared the same way.
    std::string upper = name;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const CommonBase& given : options_.commonBases) {
      if (given.name6 == upper) return &given;
    }
    return nullptr;
  }

  /// The index into the link's commons of the module's common `number`.
  int CommonIndex(const Module& module, std::uint16_t number) const {
    for (const ModuleCommon& common : module.commons) {
      if (common.number == number) return common.global;
    }
    return 0;  // the reader admits only numbers of the module's commons
  }

  // Section numbers belong to one module: 0 is its data section and the others are its commons, so
  // the same number can mean different commons in two modules. The result is final only after
  // placement.
  std::uint32_t SectionBase(const Module& module, std::uint16_t number) const {
    if (number == 0) return module.dataBase;
    for (const ModuleCommon& common : module.commons) {
      if (common.number == number) return link_.commons[common.global].base;
    }
    return 0;  // the reader admits only numbers of the module's commons
  }

  std::uint16_t Relocated(const Module& module, const NamedRecord& symbol) const {
    std::uint32_t base = 0;
    switch (symbol.tag) {
      case Tag::kEntryProgram:
      case Tag::kLocalProgram:
        base = module.programBase;
        break;
      case Tag::kEntrySection:
      case Tag::kLocalSection:
        base = SectionBase(module, symbol.section);
        break;
      // Any other tag leaves the base at 0, so the value is used as it stands.
      default:
        break;
    }
    // Addresses wrap at 64 KB: base 0xFFF0 plus value 0x20 gives 0x0010. The base is where the
    // section runs; the storage shift of a memory description plays no part in symbol values.
    return static_cast<std::uint16_t>(base + symbol.value);
  }

  // ---- Symbols -------------------------------------------------------------------
  void DefineGlobals() {
    struct Definitions {
      std::vector<std::pair<int, const NamedRecord*>> by;
    };
    std::unordered_map<std::string, int> index;
    std::vector<Definitions> definitions;
    std::vector<int> duplicateOrder;
    for (size_t m = 0; m < link_.modules.size(); ++m) {
      const Module& module = link_.modules[m];
      for (const NamedRecord& entry : module.entries) {
        auto [it, added] = index.emplace(entry.name, static_cast<int>(link_.globals.size()));
        if (added) {
          // link_.globals and definitions grow together, so one index serves both. The first
          // definition gives the symbol its value.
          link_.globals.push_back({entry.name, Relocated(module, entry), static_cast<int>(m)});
          definitions.emplace_back();
        }
        Definitions& d = definitions[it->second];
        // The pointer into the module's entries stays good because the loaded modules no longer
        // change at this stage.
        d.by.emplace_back(static_cast<int>(m), &entry);
        // Testing for exactly 2 queues a name once, however many modules define it. The message
        // then lists them all and points at the second definition.
        if (d.by.size() == 2) duplicateOrder.push_back(it->second);
      }
    }
    for (int g : duplicateOrder) {
      const Definitions& d = definitions[g];
      std::string modules;
      for (const auto& [m, entry] : d.by) {
        if (!modules.empty()) modules += ", ";
        modules += Label(link_.modules[m]);
      }
      const auto& [secondModule, secondEntry] = d.by[1];
      report_.Error(At(link_.modules[secondModule], secondEntry->line) +
                    Text(Message::kDuplicate, {Trimmed(link_.globals[g].name), modules}));
    }
    for (size_t g = 0; g < link_.globals.size(); ++g)
      globalIndex_.emplace(link_.globals[g].name, g);
  }

  // name6 must be padded to six characters. The pointer is good only until link_.globals grows, as
  // it does in DefineDescriptionSymbols.
  const GlobalSymbol* Global(const std::string& name6) const {
    auto it = globalIndex_.find(name6);
    return it == globalIndex_.end() ? nullptr : &link_.globals[it->second];
  }

  void CheckReferences() {
    struct Referrers {
      std::string list;        // "MAIN (main.mpo), IO (io.mpo)"
      size_t last = SIZE_MAX;  // the module added last
    };
    std::unordered_map<std::string, Referrers> referrers;  // by undefined name
    // The first pass gathers, for each undefined name, the modules that refer to it, so that each
    // message of the second pass can carry the full list.
    for (size_t m = 0; m < link_.modules.size(); ++m) {
      for (const NamedRecord& external : link_.modules[m].externals) {
        if (external.tag != Tag::kReference || Global(external.name)) continue;
        Referrers& r = referrers[external.name];
        // Modules are visited one after another, so remembering the last is enough to list a
        // module once even if it names the symbol twice.
        if (r.last == m) continue;
        r.list += (r.list.empty() ? "" : ", ") + Label(link_.modules[m]);
        r.last = m;
      }
    }
    for (size_t m = 0; m < link_.modules.size(); ++m) {
      const Module& module = link_.modules[m];
      for (const NamedRecord& external : module.externals) {
        if (Global(external.name)) continue;
        if (external.tag == Tag::kReference) {
          report_.Error(
              At(module, external.line) +
              Text(Message::kUndefined, {Trimmed(external.name), referrers[external.name].list}));
        } else {
          // This is no error: ExternalAddress gives such a reference the value 0.
          link_.unresolved.push_back({external.name, static_cast<int>(m)});
        }
      }
      for (const NamedRecord& load : module.loadNames) {
        if (!Global(load.name)) {
          // ApplyCode stores nothing for a LOAD name, so a missing one only warns.
          report_.Warning(At(module, load.line) +
                          Text(Message::kLoadNameUndefined, {Trimmed(load.name)}));
        }
      }
    }
  }

  void CollectLocals() {
    for (size_t m = 0; m < link_.modules.size(); ++m) {
      const Module& module = link_.modules[m];
      for (const NamedRecord& local : module.locals) {
        link_.locals.push_back({local.name, Relocated(module, local), static_cast<int>(m)});
      }
    }
  }

  // ---- Code ----------------------------------------------------------------------
  struct Clash {
    bool open = false;
    int other = -1;
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    int line = 0;
  };

  void ReportClash(int m, const Clash& clash) {
    if (!clash.open) return;
    const Module& module = link_.modules[m];
    const std::string range = RangeText(clash.lo, clash.hi);
    // A module can meet its own bytes, for instance when two of its absolute origins cover the
    // same addresses.
    if (clash.other == m) {
      report_.Error(At(module, clash.line) + Text(Message::kOverlapSelf, {range, Label(module)}));
    } else {
      report_.Error(
          At(module, clash.line) +
          Text(Message::kOverlap, {range, Label(link_.modules[clash.other]), Label(module)}));
    }
  }

  // The number indexes the module's externals directly, so that list must keep the order the code
  // records count by.
  std::uint16_t ExternalAddress(const Module& module, std::uint16_t number) const {
    const GlobalSymbol* symbol = Global(module.externals[number].name);
    return symbol ? symbol->value : 0;  // an unresolved SREF is 0
  }

  // Goes through the modules in load order and their records in file order. `point` is the address
  // where the code will run, and `shift` leads from there to the address where it is stored. Load
  // records set both, while word and byte records go through `put`, which moves `point` on. The
  // first module to write an address keeps it, and a later write there is an error.
  void ApplyCode() {
    for (size_t mi = 0; mi < link_.modules.size(); ++mi) {
      const int m = static_cast<int>(mi);
      const Module& module = link_.modules[mi];
      std::uint32_t point = 0;
      std::uint32_t shift = 0;  // from where the code runs to where it is stored
      bool absolute = false;
      bool overflowReported = sectionOverflow_.count(m) > 0;
      Clash clash;
      int line = 0;
      int absoluteLine = 0;
      auto put = [&](std::uint8_t byte) {
        // The sum is unsigned and wraps, so a shift can also lead downwards: code that runs at
        // 0x2000 and is stored at 0x0800 has the shift 0xFFFFE800, and the sum comes to 0x0800.
        const std::uint32_t address = point++ + shift;
        if (absolute && noteAbsolute_) NoteAbsolute(m, address, absoluteLine);
        if (address >= kMemorySize) {
          // With a memory description a section past the top overflows its region,
          // which says so.
          if (!overflowReported && (absolute || !described_)) {
            // Reported once per module, since otherwise each byte above the top would bring its
            // own message.
            report_.Error(At(module, line) + Text(Message::kCodeOverflow, {Trimmed(module.name)}));
            overflowReported = true;
          }
          return;
        }
        const std::int32_t previous = link_.writer[address];
        // A negative writer marks a free address. memory cannot tell, because a stored zero looks
        // the same as a gap.
        if (previous < 0) {
          link_.writer[address] = m;
          link_.memory[address] = byte;
          return;
        }
        // The run grows only while the earlier writer is the same and the address follows on. If
        // 0x0100-0x0101 belong to one module and 0x0102-0x0103 to another, four bytes stored over
        // them give two messages.
        if (clash.open && clash.other == previous && address == clash.hi + 1) {
          clash.hi = address;
          return;
        }
        ReportClash(m, clash);
        clash = {true, previous, address, address, line};
      };
      auto word = [&](std::uint32_t value) {
        // The high byte goes first: 0x1234 is stored as 0x12, 0x34. Bits above the low 16 are cut,
        // so a relocated sum wraps at 64 KB.
        put(static_cast<std::uint8_t>(value >> 8));
        put(static_cast<std::uint8_t>(value));
      };
      for (const CodeRecord& record : module.code) {
        line = record.line;
        switch (record.tag) {
          case Tag::kLoadAbsolute:
            point = record.first;
            // Absolute code is stored where it runs; a shift left over from an earlier section
            // would move it.
            shift = 0;
            absolute = true;
            absoluteLine = record.line;
            break;
          case Tag::kLoadProgram:
            point = module.programBase + record.first;
            // PlaceSections fills the shift tables, so they are indexed only when there is a
            // description.
            shift = described_ ? layout_.programShift[mi] : 0;
            absolute = false;
            break;
          case Tag::kLoadData:
            point = module.dataBase + record.first;
            shift = described_ ? layout_.dataShift[mi] : 0;
            absolute = false;
            break;
          case Tag::kLoadCommon:
            point = SectionBase(module, record.second) + record.first;
            shift = described_ ? layout_.commonShift[CommonIndex(module, record.second)] : 0;
            absolute = false;
            break;
          case Tag::kWordAbsolute:
            word(record.first);
            break;
          case Tag::kWordProgram:
            // The word holds an address used at run time, so the shift is left out: code stored
            // elsewhere still refers to where the section will run.
            word(record.first + module.programBase);
            break;
          case Tag::kWordData:
            word(record.first + module.dataBase);
            break;
          case Tag::kWordCommon:
            word(record.first + SectionBase(module, record.second));
            break;
          case Tag::kWordExternal:
            // The offset is added modulo 64 KB: symbol 0x2000 and offset 0xFFFE make 0x11FFE,
            // stored as 0x1FFE, two bytes before the symbol.
            word(ExternalAddress(module, record.first) + record.second);
            break;
          case Tag::kByte:
            put(static_cast<std::uint8_t>(record.first));
            break;
          case Tag::kByteExternal:
            // Only the low byte of the sum is kept.
            put(static_cast<std::uint8_t>(ExternalAddress(module, record.first) + record.second));
            break;
          case Tag::kStartAbsolute:
          case Tag::kStartProgram: {
            const std::uint32_t base = record.tag == Tag::kStartProgram ? module.programBase : 0;
            // Starts are only noted here, because ChooseEntry needs those of all modules to pick
            // one or report several.
            starts_.push_back({m, static_cast<std::uint16_t>(base + record.first), record.line});
            break;
          }
          default:
            break;
        }
      }
      // `put` reports a clash only when another begins, so the module's last one is still open
      // here.
      ReportClash(m, clash);
    }
  }

  // A given address wins over a given symbol, and either wins over the starts in the modules, so
  // several starts are an error only when neither option is used. Having no entry at all is no
  // error: link_.entry then stays empty.
  void ChooseEntry() {
    if (options_.entryAddress) {
      link_.entry = options_.entryAddress;
      return;
    }
    if (!options_.entrySymbol.empty()) {
      // Padded6 would cut a longer name and could make it match another symbol, so such a name
      // counts as undefined.
      const GlobalSymbol* symbol = options_.entrySymbol.size() <= objfmt::kNameWidth
                                       ? Global(Padded6(options_.entrySymbol))
                                       : nullptr;
      if (symbol) {
        link_.entry = symbol->value;
      } else {
        report_.Error("zarnlink: " + Text(Message::kEntryUndefined, {options_.entrySymbol}));
      }
      return;
    }
    for (size_t i = 0; i < starts_.size(); ++i) {
      if (i == 0) {
        // The first start in load order stands; each further one is an error that names both
        // modules.
        link_.entry = starts_[0].value;
        continue;
      }
      const Module& module = link_.modules[starts_[i].module];
      report_.Error(
          At(module, starts_[i].line) +
          Text(Message::kTwoEntryPoints, {Label(link_.modules[starts_[0].module]), Label(module)}));
    }
  }

  void CheckRange() {
    if (options_.format != Format::kBin) {
      if (options_.range)
        report_.Warning("zarnlink: " + Text(Message::kBinOnlyOption, {"--range"}));
      if (options_.fillGiven)
        report_.Warning("zarnlink: " + Text(Message::kBinOnlyOption, {"--fill"}));
      return;
    }
    if (!options_.range) return;
    const auto [lo, hi] = *options_.range;
    const std::string range = AddressText(lo) + "-" + AddressText(hi);
    for (const AddressRun& run : WrittenRuns(link_)) {
      // The message names just the part outside. With the range 0x1000-0x1FFF and written bytes
      // 0x0F00-0x20FF, this test reports 0x0F00-0x0FFF and the next one 0x2000-0x20FF. lo - 1u
      // cannot wrap, because run.lo < lo means that lo is at least 1.
      if (run.lo < lo) {
        report_.Error("zarnlink: " +
                      Text(Message::kOutsideRange,
                           {RangeText(run.lo, std::min<std::uint32_t>(run.hi, lo - 1u)), range}));
      }
      if (run.hi > hi) {
        report_.Error("zarnlink: " +
                      Text(Message::kOutsideRange,
                           {RangeText(std::max<std::uint32_t>(run.lo, hi + 1u), run.hi), range}));
      }
    }
  }

  // ---- Outputs -------------------------------------------------------------------
  /// Every output is created under a temporary name first; only when all exist and
  /// hold their text are they closed, which puts each under its name. A file that
  /// cannot be created leaves every output as it was.
  bool WriteOutputs() {
    // All texts are made before the first file is created. files[i] later belongs to outputs[i],
    // so the two lists must keep the same order.
    std::vector<std::pair<std::string, std::string>> outputs;
    outputs.emplace_back(options_.output, ImageText(link_, options_, host_.Now()));
    if (!options_.mapFile.empty()) {
      std::string map = MapText(link_);
      // Needs uses_, which CheckMemory has filled by now.
      if (described_) map += MemoryMapText(memory_, uses_);
      outputs.emplace_back(options_.mapFile, std::move(map));
    }
    if (!options_.symbolFile.empty()) {
      outputs.emplace_back(options_.symbolFile, SymbolText(link_));
    }
    for (const Region& region : memory_.regions) {
      if (!region.file.empty()) outputs.emplace_back(region.file, RegionImage(link_, region));
    }
    if (!options_.reportFile.empty()) outputs.emplace_back(options_.reportFile, ReportText());
    std::vector<std::unique_ptr<OutputFile>> files;
    for (const auto& [name, text] : outputs) {
      std::string reason;
      files.push_back(host_.Create(name, NulName::kOrdinary, &reason));
      if (!files.back()) {
        host_.ErrorWrite("zarnlink: " + WithReason(Text(Message::kCannotWrite, {name}), reason) +
                         "\n");
        return false;  // the files created so far are discarded unclosed
      }
      files.back()->Write(text);
    }
    // The stop signals wait until every output is in place: a link stopped meanwhile
    // leaves the outputs all old or all new.
    StopSignalsHeld held(host_);
    for (size_t i = 0; i < files.size(); ++i) {
      if (!files[i]->Close()) {
        host_.ErrorWrite(
            "zarnlink: " +
            WithReason(Text(Message::kCannotWrite, {outputs[i].first}), files[i]->WhyFailed()) +
            "\n");
        return false;
      }
    }
    return true;
  }

  // ---- Memory description -------------------------------------------------------
  /// The memory description and an earlier report, before any object is read.
  bool ReadMemoryInputs() {
    // Set before the early returns, because ApplyCode has to list absolute code for a report even
    // without a description.
    noteAbsolute_ = !options_.memoryFile.empty() || !options_.reportFile.empty() ||
                    !options_.sizeDiffFile.empty();
    // The earlier report is read and checked before the link, so a bad one stops the run early.
    // Its text stays in sizeBefore_ until TellMemory compares it.
    if (!options_.sizeDiffFile.empty()) {
      std::string reason;
      std::unique_ptr<InputFile> in =
          host_.OpenRead(options_.sizeDiffFile, NulName::kOrdinary, nullptr, &reason);
      if (!in) {
        host_.ErrorWrite(
            "zarnlink: " + WithReason(Text(Message::kCannotOpen, {options_.sizeDiffFile}), reason) +
            "\n");
        return false;
      }
      std::string_view line;
      while (in->NextLine(line)) (sizeBefore_ += line) += '\n';
      std::string why;
      if (!IsSizeReport(sizeBefore_, why)) {
        host_.ErrorWrite("zarnlink: " + Text(Message::kBadReport, {options_.sizeDiffFile, why}) +
                         "\n");
        return false;
      }
    }
    // The report's name still has to be compared with the other files when there is no
    // description.
    if (options_.memoryFile.empty()) return MemoryOutputsClear();
    std::vector<std::string> errors;
    if (!ReadMemoryDescription(host_, options_.memoryFile, memory_, errors)) {
      for (const std::string& error : errors) host_.ErrorWrite(error + "\n");
      return false;
    }
    // Set only after a good read. From here on it selects PlaceInRegions, the shifts in ApplyCode
    // and the region checks.
    described_ = true;
    for (const MaxUsage& budget : options_.maxUsage) {
      // A budget has to name a region of the description; an unknown one is refused before any
      // object is read.
      if (FindRegion(memory_, budget.region) < 0) {
        host_.ErrorWrite("zarnlink: " +
                         Text(Message::kMaxUsageRegion, {budget.text, options_.memoryFile}) + "\n");
        return false;
      }
    }
    return MemoryOutputsClear();
  }

  /// The region images and the report share no name with another output, and no
  /// output replaces the description or the earlier report.
  bool MemoryOutputsClear() {
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"-o", options_.output}, {"-m", options_.mapFile}, {"-s", options_.symbolFile}};
    // OutputsClash has already compared the outputs before this index with each other and with the
    // objects and libraries. Those from it on are new and go through the same comparisons here.
    const size_t ours = outputs.size();
    for (const Region& region : memory_.regions) {
      if (!region.file.empty()) outputs.emplace_back("file= of region " + region.name, region.file);
    }
    if (!options_.reportFile.empty()) outputs.emplace_back("--report", options_.reportFile);
    const std::pair<std::string, std::string> inputs[] = {{"-C", options_.memoryFile},
                                                          {"--size-diff", options_.sizeDiffFile}};
    for (size_t i = 0; i < outputs.size(); ++i) {
      const auto& [option, name] = outputs[i];
      if (name.empty()) continue;
      // Each new output is compared with those before it: the first one, at index 3, with 0 to 2,
      // and the next also with 3, so a pair meets once.
      for (size_t j = 0; j < i && i >= ours; ++j) {
        if (outputs[j].second.empty() ||
            !host_.SameFile(name, outputs[j].second, NulName::kOrdinary) || NotRegularFile(name))
          continue;
        host_.ErrorWrite(
            "zarnlink: " +
            Text(Message::kSameOutput, {outputs[j].first, outputs[j].second, option, name}) + "\n");
        return false;
      }
      // This covers -o, -m and -s too, because OutputsClash does not look at the description or
      // the earlier report.
      for (const auto& [inputOption, input] : inputs) {
        if (input.empty() || !host_.SameFile(name, input, NulName::kOrdinary)) continue;
        host_.ErrorWrite(
            "zarnlink: " + Text(Message::kSameOutput, {inputOption, input, option, name}) + "\n");
        return false;
      }
      // An object file or library under a region image or the report.
      for (const std::vector<std::string>* objects : {&options_.inputs, &options_.libraries}) {
        for (const std::string& input : *objects) {
          if (i < ours || !host_.SameFile(name, input, NulName::kOrdinary)) continue;
          host_.ErrorWrite("zarnlink: " +
                           Text(Message::kSameOutput, {objects == &options_.inputs ? "input" : "-l",
                                                       input, option, name}) +
                           "\n");
          return false;
        }
      }
    }
    return true;
  }

  bool PlaceInRegions() {
    // The returned records serve only the messages of Place. The call is needed for link_.commons
    // and for the index it stores in each module's commons.
    GatherCommons();
    MemoryMessages faults;
    PlaceSections(memory_, link_, layout_, faults);
    Forward(faults);
    // Unlike in Place, an error here ends the run before any symbol gets a value.
    return faults.errors == 0;
  }

  void DefineDescriptionSymbols() {
    for (const DescriptionSymbol& symbol : layout_.symbols) {
      if (const GlobalSymbol* entry = Global(symbol.name6)) {
        report_.Error(options_.memoryFile + ":" + std::to_string(symbol.line) + ": " +
                      Text(Message::kDefineDuplicate,
                           {Trimmed(symbol.name6), Label(link_.modules[entry->module])}));
        // The module's definition stays and the description's symbol is not added.
        continue;
      }
      // size() is the index the symbol gets from the push_back below, so the two steps must keep
      // this order.
      globalIndex_.emplace(symbol.name6, link_.globals.size());
      // No loaded module defines the symbol, hence -1 in place of a module index.
      link_.globals.push_back({symbol.name6, symbol.value, -1});
    }
  }

  void NoteAbsolute(int module, std::uint32_t address, int line) {
    if (address >= kMemorySize) return;
    std::vector<AbsoluteRun>& runs = layout_.absolute;
    // Bytes arrive one at a time, and one that directly follows the last run of the same module
    // extends it: two words stored from 0x0040 make the single run 0x0040-0x0043. The run keeps
    // the line it was opened with.
    if (!runs.empty() && runs.back().module == module && runs.back().hi + 1 == address) {
      runs.back().hi = address;
    } else {
      runs.push_back({module, address, address, line});
    }
  }

  void CheckMemory() {
    if (!described_) {
      // Without a description there are no regions to check, and the sections are listed only for
      // a report or a size comparison.
      if (noteAbsolute_) ListSections(link_, layout_);
      return;
    }
    MemoryMessages messages;
    CheckRegions(memory_, link_, layout_, messages);
    // Works on the finished image, so it has to come after ApplyCode and before WriteOutputs.
    ApplyChecksums(memory_, link_, layout_, messages);
    // Computed once here and then read by the budgets, the map, the report and the usage table.
    uses_ = RegionUses(memory_, layout_);
    CheckBudgets(memory_, uses_, options_.maxUsage, messages);
    Forward(messages);
  }

  void Forward(const MemoryMessages& messages) {
    for (const auto& [kind, text] : messages.lines) {
      // Errors count towards the exit status and warnings obey -q. Notes do neither, so they are
      // shown even with -q.
      switch (kind) {
        case MemoryMessages::Kind::kError:
          report_.Error(text);
          break;
        case MemoryMessages::Kind::kNote:
          host_.ErrorWrite(text + "\n");
          break;
        case MemoryMessages::Kind::kWarning:
          report_.Warning(text);
          break;
      }
    }
  }

  std::string ReportText() const {
    // The description is passed as null when the link was placed without one.
    return ReportJson(described_ ? &memory_ : nullptr, link_, layout_, uses_);
  }

  /// The usage table and the size changes on standard output after a link.
  void TellMemory() {
    // Run gets here only once the outputs are in place, so a failed link prints no table.
    if (options_.printMemoryUsage) host_.ConsoleWrite(UsageTable(memory_, uses_));
    if (!options_.sizeDiffFile.empty()) {
      std::string text;
      std::string why;
      // The new side of the comparison is built afresh, so --size-diff works without --report.
      SizeDiffText(options_.sizeDiffFile, sizeBefore_, ReportText(), text, why);
      host_.ConsoleWrite(text);
    }
  }

  // A start address from a module's code records, already relocated by the program base where its
  // tag asks for that.
  struct Start {
    int module;
    std::uint16_t value;
    int line;
  };

  const Options& options_;
  Host& host_;
  // Its initializer uses host_, so it has to be declared after it.
  Report report_{host_};
  Link link_;
  std::vector<Module> loaded_;  // the input files' modules before they are taken
  std::vector<std::vector<Module>> libraries_;
  std::unordered_map<std::string, int> defined_;  // name -> first defining module
  std::unordered_set<std::string> wanted_;        // REF and LOAD names of loaded modules
  // Maps padded names to indexes into link_.globals; pointers would not last, because that vector
  // grows after the first names are stored.
  std::unordered_map<std::string, size_t> globalIndex_;
  std::unordered_set<std::ptrdiff_t> sectionOverflow_;
  std::vector<Start> starts_;
  MemoryDescription memory_;
  bool described_ = false;     // -C given
  bool noteAbsolute_ = false;  // the absolute code is listed for the checks or a report
  MemoryLayout layout_;
  std::vector<RegionUse> uses_;
  std::string sizeBefore_;  // the report of --size-diff
};

}  // namespace

// If addresses 0 to 2 and 8 are written, the runs are 0-2 and 8-8. An image with nothing written
// gives an empty list.
std::vector<AddressRun> WrittenRuns(const Link& link) {
  std::vector<AddressRun> runs;
  for (std::uint32_t a = 0; a < kMemorySize; ++a) {
    if (link.writer[a] < 0) continue;
    // A gap of even one address starts a new run.
    if (!runs.empty() && runs.back().hi + 1 == a) {
      runs.back().hi = a;
    } else {
      runs.push_back({a, a});
    }
  }
  return runs;
}

}  // namespace zarn::link

namespace zarn {

// Turns the arguments into options and runs one link; the result is the exit status. Help wins
// over version when both are asked for, and both are answered before the clock is checked or any
// input is opened.
int RunLinker(const std::vector<std::string>& args, Host& host) {
  using namespace link;
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    host.ErrorWrite("zarnlink: " + error + "\n");
    return kLinkFailure;
  }
  if (options.help) {
    host.ConsoleWrite(kUsage);
    return kLinked;
  }
  if (options.version) {
    host.ConsoleWrite(kVersion);
    return kLinked;
  }
  // Only the absolute module carries a date and time; a setting that cannot be
  // honoured stops the run before anything is read or written.
  if (options.format == Format::kMpo) {
    if (const std::string fault = host.ClockFault(); !fault.empty()) {
      host.ErrorWrite("zarnlink: " + Text(Message::kClockFault, {fault}) + "\n");
      return kLinkFailure;
    }
  }
  Linker linker(options, host);
  return linker.Run();
}

}  // namespace zarn
