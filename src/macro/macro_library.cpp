// Macro libraries: MLIB names a path prefix; its directory file (prefix + MLIST)
// hides same-named mnemonics and macros, and a mnemonic nothing else knows is looked
// up as the file prefix + name, whose definition is stored like one in the source.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "macro/macro_parts.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/file_search.h"
#include "source/observer.h"
#include "source/scanner.h"
#include "source/symbols.h"
#include "tables/mnemonics.h"

namespace zarn {
namespace {

constexpr int kPathWidth = 60;
constexpr int kMaxComponents = 8;
constexpr int kMaxComponentLength = 8;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// The host name of path + `suffix`: the suffix up to its first blank, as far as the
/// whole stays within 60 characters.
std::string LibraryFileName(const LibraryEntry& entry, std::string_view suffix) {
  char field[kPathWidth];
  std::memset(field, ' ', sizeof field);
  int n = std::clamp(entry.length, 0, kPathWidth);
  std::memcpy(field, entry.path, static_cast<std::size_t>(n));
  for (char c : suffix) {
    if (c == ' ' || n >= kPathWidth) break;
    field[n++] = c;
  }
  return BindLongName(field);
}

/// What a library file is known by for the run: whether a name is found depends on
/// where the search starts, so the key holds both.
std::string LibraryFileKey(const std::string& name, const std::string& containingFile) {
  std::string key = DirectoryOf(containingFile);
  key += '\n';
  key += name;
  return key;
}

/// Opens a library file unless it is known to be absent; an absent one is noted.
std::unique_ptr<InputFile> OpenLibraryFile(const MacroParts& as, const std::string& name,
                                           const std::string& containingFile,
                                           std::string& openedAs) {
  std::unordered_set<std::string>& absent = as.macros.absentLibraryFiles;
  std::string key = LibraryFileKey(name, containingFile);
  if (absent.count(key) != 0) return nullptr;
  std::unique_ptr<InputFile> file =
      OpenSearched(as.host, as.search, name, containingFile, openedAs);
  if (!file) {
    absent.insert(std::move(key));
  } else if (!IsNullDevice(openedAs, NulName::kNullDevice)) {
    std::string onHost = as.host.ExistingName(openedAs, NulName::kOrdinary);
    as.search.libraryFiles.insert(onHost.empty() ? openedAs : onHost);
  }
  return file;
}

bool SamePath(const LibraryEntry& a, const LibraryEntry& b) {
  return a.length == b.length && std::memcmp(a.path, b.path, sizeof a.path) == 0;
}

bool IsEndStatement(const Scanner& scan) { return MnemonicIs(scan, kEndWord); }

/// Takes `entry` off its chain of the macro table.
void UnlinkMacro(MacroState& macros, MacroEntry* entry) {
  auto it = macros.index.find(PackName(entry->name));
  if (it != macros.index.end() && it->second == entry) macros.index.erase(it);
  for (int h = 0; h < kHashHeads; ++h) {
    MacroEntry* previous = nullptr;
    for (MacroEntry** link = &macros.macroTable[h]; *link != nullptr; link = &(*link)->next) {
      if (*link == entry) {
        *link = entry->next;
        if (macros.chainTails[h] == entry) macros.chainTails[h] = previous;
        entry->next = nullptr;
        return;
      }
      previous = *link;
    }
  }
}

}  // namespace

bool CheckLibraryPath(Diagnostics& diag, LibraryEntry& entry) {
  bool ok = IsLetter(entry.path[0]);
  int components = 1;
  int componentLength = 0;
  int walked = 0;
  while (ok && walked < kPathWidth && !IsBlankOrTab(entry.path[walked])) {
    char c = entry.path[walked];
    if (c == '/') {
      // A letter must follow every "/".
      if (walked + 1 >= kPathWidth || !IsLetter(entry.path[walked + 1])) ok = false;
      ++components;
      componentLength = 0;
      if (components > kMaxComponents) ok = false;
    } else if (++componentLength > kMaxComponentLength) {
      ok = false;
    }
    ++walked;
  }
  if (!ok) {
    RecordDiagnostic(diag, DiagnosticCode::kInvalidLibraryPath);
    return false;
  }
  entry.length = walked;
  return true;
}

namespace {

/// The lines of the directory file of `entry`, nullptr when it has none. Within one
/// macro call from the source the file is read once: a macro that names its library
/// at every level of a deep recursion would otherwise read it from the file system
/// again at each.
const std::vector<std::string>* DirectoryLines(const MacroParts& as, const LibraryEntry& entry) {
  MacroState& m = as.macros;
  const std::string name = LibraryFileName(entry, "MLIST");
  const std::string key = LibraryFileKey(name, entry.containingFile);
  const bool inCall = m.expansionDepth > 0;
  if (inCall) {
    auto it = m.directoriesInCall.find(key);
    if (it != m.directoriesInCall.end()) return &it->second;
  }
  std::string openedAs;
  std::unique_ptr<InputFile> file = OpenLibraryFile(as, name, entry.containingFile, openedAs);
  if (!file) return nullptr;
  std::vector<std::string>& lines = inCall ? m.directoriesInCall[key] : m.directoryLines;
  lines.clear();
  std::string line;
  while (file->ReadLine(line)) lines.push_back(line);
  return &lines;
}

}  // namespace

void ReadLibraryDirectory(const MacroParts& as, LibraryEntry& entry) {
  as.macros.opcodesRedefined = false;
  as.macros.macrosRedefined = false;
  const std::vector<std::string>* lines = DirectoryLines(as, entry);
  if (lines == nullptr) return;  // no directory: nothing is hidden
  for (const std::string& line : *lines) {
    Name6 name = MakeName6(std::string_view(line).substr(0, std::min<std::size_t>(6, line.size())));
    if (MnemonicEntry* row = FindMnemonicRow(as.mnemonics, name)) {
      row->name = kBlankName6;
      as.macros.opcodesRedefined = true;
    } else if (MacroEntry* macro = FindMacro(as.macros, name)) {
      if (macro->name != kBlankName6) as.macros.index.erase(PackName(macro->name));
      macro->name = kBlankName6;
      as.macros.macrosRedefined = true;
    }
  }
}

void MlibDirective(const MacroParts& as) {
  Scanner& scan = as.scan;
  as.macros.opcodesRedefined = false;
  as.macros.macrosRedefined = false;
  LibraryEntry entry;
  std::memset(entry.path, ' ', sizeof entry.path);
  if (scan.charClass == CharKind::kEndOfLine || scan.currentChar != '\'') {
    RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
    return;
  }
  // The path is quoted text: blanks are read one by one, not collapsed, up to and
  // including the step past the character that ends it. It ends at the closing
  // quote, the end of the line, a blank, or after 60 characters; both passes refuse
  // a blank in it.
  scan.collapseBlanks = false;
  int count = 0;
  NextChar(scan);
  while (count < kPathWidth && scan.charClass != CharKind::kEndOfLine && scan.currentChar != '\'') {
    if (scan.charClass == CharKind::kBlank) {
      RecordDiagnostic(as.diag, DiagnosticCode::kSyntaxError);
      break;
    }
    entry.path[count++] = scan.currentChar;
    NextChar(scan);
  }
  // Step past the character that ended the path (nothing to step past at the end of
  // the line); a blank must follow.
  if (scan.charClass != CharKind::kEndOfLine) NextChar(scan);
  scan.collapseBlanks = true;
  if (scan.charClass != CharKind::kEndOfLine && scan.charClass != CharKind::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
    return;
  }
  if (!CheckLibraryPath(as.diag, entry)) return;
  entry.containingFile = as.sources.slotName[as.sources.copyLevel];
  ReadLibraryDirectory(as, entry);
  // A library named again moves to the front: the search finds in it what it found
  // before, and the libraries after it are visited once.
  std::vector<LibraryEntry>& list = as.macros.libraryList;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&entry](const LibraryEntry& e) { return SamePath(e, entry); }),
             list.end());
  list.insert(list.begin(), entry);
}

MacroEntry* LoadLibraryMacro(const MacroParts& as, const Name6& name) {
  std::unique_ptr<InputFile> file;
  std::string openedAs;
  for (const LibraryEntry& library : as.macros.libraryList) {  // newest first
    file =
        OpenLibraryFile(as, LibraryFileName(library, View(name)), library.containingFile, openedAs);
    if (file) break;
  }
  if (!file) return nullptr;
  // The body lines keep the library file's own lines as their origin.
  BodyLineOrigin& origin = as.macros.libraryOrigin;
  // A message names the file as it is on the host: an editor opens it by that name.
  const std::string onHost = as.host.ExistingName(openedAs, NulName::kNullDevice);
  origin.file = OriginFileIndex(as.sources, onHost.empty() ? openedAs : onHost);
  origin.line = 0;

  // The calling statement is put back as it was once the file has been read.
  const Scanner saved = as.scan;
  Scanner& scan = as.scan;
  scan.inMacroBody = true;
  MacroEntry* entry = nullptr;
  bool begun = false;
  bool complete = false;
  std::string line;
  while (!complete && file->ReadLine(line)) {
    ++origin.line;
    LoadLine(scan, line);
    if (scan.lineBuffer[1] == '*') continue;
    NextChar(scan);
    ParseStatementHead(scan, as.diag);
    if (!begun) {
      if (!(scan.hasLabel && MnemonicIs(scan, kMacroWord))) {
        break;  // not a definition
      }
      if (as.expression.observer != nullptr && as.expression.pass == 2) {
        as.expression.observer->MacroDefined(as.expression.view, scan.labelName, openedAs,
                                             origin.line, line);
      }
      entry = BeginDefinition(as.macros, scan.labelName);
      begun = true;
      StoreDefinitionLine(as, entry);
      continue;
    }
    const bool isEnd = IsEndStatement(scan);
    StoreDefinitionLine(as, entry);
    if (isEnd) {
      EndDefinition(as.macros);
      scan.inMacroBody = false;
      complete = true;
    }
  }

  as.diag.diagnosticCount = 0;
  origin.file = -1;
  // The calling statement is back before its diagnostics are marked on it.
  as.scan = saved;
  as.scan.inMacroBody = false;
  MacroEntry* result = entry;
  if (!begun) {
    RecordDiagnostic(as.diag, DiagnosticCode::kLibraryNotMacro);
    result = nullptr;
  } else if (!complete) {
    RecordDiagnostic(as.diag, DiagnosticCode::kLibraryEndMissing);
    EndDefinition(as.macros);
    UnlinkMacro(as.macros, entry);
    result = nullptr;
  }
  return result;
}

void ClearLibraryList(MacroState& macros) { macros.libraryList.clear(); }

}  // namespace zarn
