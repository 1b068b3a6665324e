// State of the macro processor: the macro table, the body store ($NLIB.DAT records,
// held in memory), the variable tables of calls, the shared ReferenceResult, and
// the macro libraries of the module.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/names.h"
#include "services/records.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"

namespace zarn {

/// Where the word scan of a directive line left the scanner, when the scan read a
/// name not followed by a period (or met the end of the line). Such a scan sets the
/// fields noted here and no other, from the stored line and the two scanner modes
/// alone: a later scan of the same line under the same modes ends in the same state.
struct WordScanEnd {
  bool known = false;
  bool named = false;  // the scan read a name (tokenName set)
  bool collapseBlanks = true;
  bool inMacroBody = false;
  char currentChar = ' ';
  CharKind charClass = CharKind::kEndOfLine;
  Token tokenKind = Token::kBlank;
  Name6 tokenName = kBlankName6;
  int column = 0;
  int tokenStart = 0;
};

/// What the expansion learnt about one stored body line the first time it read it.
struct BodyLineFacts {
  std::uint8_t textEnd = 0;  // the last column that is not a blank; 0: not known yet
  bool quietWord = false;    // a directive line whose word scan records no diagnostic
  WordScanEnd wordEnd;       // a directive line: where its word scan ended
};

struct MacroEntry {
  MacroEntry* next = nullptr;
  Name6 name = kBlankName6;
  bool defined = false;
  int lineCount = 0;
  int firstRecord = 0;  // record of the $MACRO line; body line n is firstRecord + n
  int variableCount = 0;
  int parameterCount = 0;
  // The facts of each body line expanded so far, for the body stored from record
  // lineFactsOf on. A record, once written, stays as it is while its entry lives:
  // the record counter only grows until the module ends, and the entries go with it.
  std::vector<BodyLineFacts> lineFacts;
  int lineFactsOf = 0;
};

enum ParamAttribute : int {
  kPresent = 0,
  kList = 1,
  kDirect = 2,
  kIndirect = 3,
  kIndexed = 4,
  kAutoIncrement = 5,
  kPort = 6,
};

struct MacroVariable {
  std::int16_t number = 0;
  int length = 0;
  bool attributes[7] = {};
  int storage = 1;   // 1: at most 6 characters, 2: longer
  std::string text;  // `length` characters (blank-padded to 6 when storage is 1)
};

/// Puts the `length` (at most 6) characters at `chars` into v.text, blank-padded to 6.
/// Six characters stay inside the string: nothing is allocated.
inline void SetShortText(MacroVariable& v, const char* chars, int length) {
  if (v.text.size() != 6) v.text.assign(6, ' ');
  for (int i = 0; i < 6; ++i) v.text[static_cast<std::size_t>(i)] = i < length ? chars[i] : ' ';
}

/// The variables a call may have: its parameters and the names its body declares.
inline constexpr int kMaxMacroVariables = 128;

/// One call's variables by VariableIndex (a reference names variable number n, entry
/// n - 1). Every entry starts a call fresh, also those past the declared names, so
/// that a reference beyond them reads as a fresh variable. A table is reused from
/// call to call, and StartCall() makes fresh again only the entries the previous
/// calls used.
struct VariableTable {
  MacroVariable entry[kMaxMacroVariables];

  /// Entry i, noted as used.
  MacroVariable& At(int i) {
    if (i >= used_) used_ = i + 1;
    return entry[i];
  }
  void StartCall() {
    for (int i = 0; i < used_; ++i) MakeFresh(entry[i]);
    used_ = 0;
  }

 private:
  static void MakeFresh(MacroVariable& v) {
    v.number = 0;
    v.length = 0;
    std::fill(std::begin(v.attributes), std::end(v.attributes), false);
    v.storage = 1;
    SetShortText(v, "", 0);
  }

  int used_ = kMaxMacroVariables;  // entries [0, used_) may differ from fresh ones
};

struct ReferenceResult {
  char text[116] = {};
  int textLength = 0;
  std::int16_t numeric = 0;
  bool paramAttributes[7] = {};
  bool symbolAttributes[6] = {};  // $REL $REF $DEF $STR $MAC $UNDF
  bool attributeMode = false;
  bool symbolAttributeMode = false;
  int variableNumber = 0;
  int qualifierCode = 0;
  bool colon = false;
  bool qualified = false;
  /// Damaged references met so far (each keeps the decoded reference before it).
  unsigned damagedReferences = 0;
};

struct LibraryEntry {
  int length = 0;
  char path[60];
  std::string containingFile;  // the file of the MLIB statement, for the search
};

/// Calls nested deeper than this are refused: a macro calling itself without end
/// would otherwise exhaust the stack.
inline constexpr int kMaxExpansionDepth = 256;
/// The expansions one macro call from the source may make, nested calls included. A
/// macro that calls itself twice per level, down to a depth its own counter sets,
/// would otherwise run for as long as two to the power of that depth.
inline constexpr int kMaxExpansionsPerCall = 100000;

/// How far macro calls may go; a call past either limit is refused with $IF LEVEL
/// EXCEEDED and the calls around it end. A run may lower them (the fuzz targets do,
/// so that their time goes to other paths than the deepest recursions).
struct ExpansionLimits {
  int depth = kMaxExpansionDepth;
  int perCall = kMaxExpansionsPerCall;  // expansions per call from the source
};

/// The macro table is a hash chain per head, in definition order, which the library
/// code walks to hide and replace entries; `index` finds a defined macro by name in
/// one probe for the lookup every statement makes. BeginDefinition, the library
/// loader and ResetMacroStore keep both in step.
struct MacroState {
  MacroEntry* macroTable[kHashHeads] = {};
  /// The entry of each (non-blank) macro name, so FindMacro needs no chain walk; an
  /// entry leaves it when the library hides it or an incomplete definition is dropped.
  std::unordered_map<std::uint64_t, MacroEntry*> index;
  MacroEntry* chainTails[kHashHeads] = {};           // last entry of each chain, for appending
  std::vector<std::unique_ptr<MacroEntry>> entries;  // owned; table emptied per module
  int recordCounter = 0;
  MacroEntry* currentDefinition = nullptr;
  std::vector<Name6> variableNameList;  // declaration order = VariableIndex
  // $NLIB.DAT: record n is nlibRecords[n - 1]. Pass 1 truncates per module.
  std::vector<BodyRecord> nlibRecords;
  // Beside the store: where the line of record n was read is recordOrigins[n - 1].
  std::vector<BodyLineOrigin> recordOrigins;
  // The library file being read for a definition (file -1: none, the lines come
  // from the source stack).
  BodyLineOrigin libraryOrigin;
  bool nlibCreated = false;
  VariableTable* currentTable = nullptr;
  // The variable table of the call at each expansion depth (depth 1 first), kept for
  // the next call at that depth.
  std::vector<std::unique_ptr<VariableTable>> tablesByDepth;
  ReferenceResult ref;
  // What a reference to no variable of a call reads: a variable as every call starts
  // it. Nothing writes it.
  MacroVariable freshVariable;
  bool definitionMode = false;
  bool skipDefinition = false;
  int expansionDepth = 0;
  bool expansionRefused = false;  // a call passed a limit: unwind to the source
  // Expansions since the last call from the source began (nested calls included).
  int expansionsInCall = 0;
  ExpansionLimits limits;
  // Libraries of the module, newest first, each path once.
  std::vector<LibraryEntry> libraryList;
  // Library files (directories and members) found absent in this run: a probe for
  // them does not go to the file system again.
  std::unordered_set<std::string> absentLibraryFiles;
  // Library directories read during the current macro call from the source, by the
  // same key (dropped when the call ends), and the one read outside any call.
  std::unordered_map<std::string, std::vector<std::string>> directoriesInCall;
  std::vector<std::string> directoryLines;
  bool opcodesRedefined = false;
  bool macrosRedefined = false;
};

}  // namespace zarn
