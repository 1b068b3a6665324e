// The macro table and the body store: definitions are encoded line by line into
// 116-byte records of $NLIB.DAT (held in memory), references to parameters and
// variables replaced by two- or four-byte codes.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "macro/macro_parts.h"
#include "services/records.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/scanner.h"
#include "source/symbols.h"

namespace zarn {
namespace {

enum MacroDirectiveCode : int {
  kNotDirective = 0,
  kDirMacro = 1,
  kDirVar = 2,
  kDirAsg = 3,
  kDirIf = 4,
  kDirElse = 5,
  kDirEndif = 6,
  kDirEnd = 7,
};

// The qualifiers in QualifierCode order, 1 to 8.
constexpr const char kQualifiers[8][3] = {"S ", "V ", "L ", "A ", "SS", "SV", "SA", "SL"};

// Both tables are read by position: each code's word is checked here.
static_assert(std::string_view(kMacroDirectiveWords[kDirMacro - 1]) == "$MACRO");
static_assert(std::string_view(kMacroWord.data(), 6) == "$MACRO");
static_assert(std::string_view(kEndWord.data(), 6) == "$END  ");
static_assert(std::string_view(kMacroDirectiveWords[kDirVar - 1]) == "$VAR");
static_assert(std::string_view(kMacroDirectiveWords[kDirAsg - 1]) == "$ASG");
static_assert(std::string_view(kMacroDirectiveWords[kDirIf - 1]) == "$IF");
static_assert(std::string_view(kMacroDirectiveWords[kDirElse - 1]) == "$ELSE");
static_assert(std::string_view(kMacroDirectiveWords[kDirEndif - 1]) == "$ENDIF");
static_assert(std::string_view(kMacroDirectiveWords[kDirEnd - 1]) == "$END");
static_assert(std::string_view(kQualifiers[kQualS - 1]) == "S ");
static_assert(std::string_view(kQualifiers[kQualV - 1]) == "V ");
static_assert(std::string_view(kQualifiers[kQualL - 1]) == "L ");
static_assert(std::string_view(kQualifiers[kQualA - 1]) == "A ");
static_assert(std::string_view(kQualifiers[kQualSS - 1]) == "SS");
static_assert(std::string_view(kQualifiers[kQualSV - 1]) == "SV");
static_assert(std::string_view(kQualifiers[kQualSA - 1]) == "SA");
static_assert(std::string_view(kQualifiers[kQualSL - 1]) == "SL");

int DirectiveCodeOf(const Name6& name) {
  for (int i = 0; i < 7; ++i) {
    if (name == MakeName6(kMacroDirectiveWords[i])) return i + 1;
  }
  return kNotDirective;
}

/// QualifierCode of a two-character qualifier, 0 when it is not one.
int QualifierCodeOf(const std::array<char, 2>& q) {
  for (int i = 0; i < 8; ++i) {
    if (q[0] == kQualifiers[i][0] && q[1] == kQualifiers[i][1]) return i + 1;
  }
  return 0;
}

/// One token scan that records nothing: the line's count is put back afterwards.
void QuietToken(Scanner& scan, Diagnostics& diag) {
  int saved = diag.diagnosticCount;
  NextToken(scan, diag);
  diag.diagnosticCount = saved;
}

/// Field check of a directive line. Blanks columns 111 to 115 of the line, then
/// counts the blank runs outside quoted text in columns 1 to 110. False when the
/// line must not be stored.
bool FieldCheck(Scanner& scan, Diagnostics& diag, int code) {
  char* line = scan.lineBuffer;
  for (int c = 111; c <= kLineWidth; ++c) line[c] = ' ';
  int runs = 0;
  bool quoted = false;
  for (int c = 1; c <= 110; ++c) {
    if (line[c] == '\'') {
      quoted = !quoted;
    } else if (!quoted && IsBlankOrTab(line[c])) {
      ++runs;
      while (c < 110 && IsBlankOrTab(line[c + 1])) ++c;
    }
  }
  bool lastBlank = IsBlankOrTab(line[110]);
  if (code == kDirMacro) {
    if (runs < 3 && !lastBlank) RecordDiagnostic(diag, DiagnosticCode::kMacroLineTooLong);
    return true;
  }
  bool tooFew = ((code == kDirVar || code == kDirIf) && runs < 3) || (code == kDirAsg && runs < 5);
  if (!tooFew) return true;
  RecordDiagnostic(diag, (lastBlank && !quoted) ? DiagnosticCode::kSyntaxError
                                                : DiagnosticCode::kMacroLineTooLong);
  return false;
}

/// Declares the names of the operand field of a $MACRO or $VAR line; the scanner
/// stands on the character after the directive word.
void DeclareOperands(const MacroParts& as, MacroEntry* entry, bool parameters) {
  Scanner& scan = as.scan;
  if (scan.charClass == CharKind::kBlank)
    QuietToken(as.scan, as.diag);  // the blank run before the operands
  while (scan.charClass != CharKind::kBlank && scan.charClass != CharKind::kEndOfLine) {
    QuietToken(as.scan, as.diag);
    if (scan.tokenKind == Token::kName) {
      DeclareVariable(as.macros, as.diag, entry, scan.tokenName);
      if (parameters) ++entry->parameterCount;
    }
  }
}

/// The encoding walk of an ordinary, $ASG or $IF line into out[1..115]. False when
/// the line had to be abandoned (kMacroLineTooLong).
bool EncodeLine(const MacroParts& as, bool ordinary, char* out) {
  Scanner& scan = as.scan;
  const char* line = scan.lineBuffer;
  int outCol = 1;
  bool abandoned = false;
  auto emit = [&](char c) {
    if (abandoned) return;
    if (outCol <= kLineWidth) {
      out[outCol++] = c;
    } else if (!IsBlankOrTab(c)) {
      RecordDiagnostic(as.diag, DiagnosticCode::kMacroLineTooLong);
      abandoned = true;
    }
  };

  scan.column = 0;
  NextChar(scan);
  int s = 1;  // the first token is taken to start in column 1
  while (!abandoned) {
    QuietToken(as.scan, as.diag);
    if (scan.charClass == CharKind::kEndOfLine) break;  // the token reaching the end is not copied
    int e = scan.column - 1;
    bool isName = scan.tokenKind == Token::kName || scan.tokenKind == Token::kQualified;
    int index = isName ? FindVariableName(as.macros, scan.tokenName) : -1;
    bool qualified = scan.tokenKind == Token::kQualified;
    bool betweenColons = s >= 2 && line[s - 1] == ':' && scan.currentChar == ':';
    bool encode = index != -1 && !(ordinary && !qualified && !betweenColons);
    if (!encode) {
      for (int c = s; c <= e; ++c) emit(line[c]);
      s = scan.column;
      continue;
    }
    int qualifier = 0;
    if (qualified) {
      qualifier = QualifierCodeOf(scan.tokenQualifier);
      if (qualifier == 0) {
        RecordDiagnostic(as.diag, DiagnosticCode::kInvalidQualifier);
        qualifier = 1;
      }
    }
    if (betweenColons) {
      --outCol;  // the opening colon already copied
      emit(static_cast<char>(kColonMark));
      // Stepping over the closing colon collapses a blank run after it to its last
      // blank, which the next token copies; the name's own span holds no blank.
      NextChar(scan);
      e = s - 1;
    } else {
      emit(static_cast<char>(kPlainMark));
    }
    emit(static_cast<char>(0x80 + index));
    if (qualified) {
      emit('.');
      emit(static_cast<char>(0x80 + qualifier));
    }
    bool blanksToEnd = scan.charClass == CharKind::kEndOfLine ||
                       (scan.charClass == CharKind::kBlank && scan.column == kLineWidth);
    if (!blanksToEnd) {
      for (int c = s; c <= e; ++c) {
        if (IsBlankOrTab(line[c])) emit(line[c]);
      }
    }
    if (scan.charClass == CharKind::kEndOfLine) break;
    s = scan.column;
  }
  return !abandoned;
}

/// Keeps where the line of record `record` was read: the library file's line, or the
/// statement's own file and line.
void NoteRecordOrigin(MacroState& macros, SourceStack& sources, int record) {
  MacroState& m = macros;
  BodyLineOrigin origin = m.libraryOrigin;
  if (origin.file < 0) {
    SourceStack& src = sources;
    origin.file = OriginFileIndex(src, src.slotName[src.statementSlot]);
    origin.line = src.slotLine[src.statementSlot];
  }
  const auto n = static_cast<std::size_t>(record);
  if (m.recordOrigins.size() < n) m.recordOrigins.resize(n);
  m.recordOrigins[n - 1] = origin;
}

}  // namespace

void ResetMacroStore(MacroState& m, int pass) {
  std::fill(std::begin(m.macroTable), std::end(m.macroTable), nullptr);
  std::fill(std::begin(m.chainTails), std::end(m.chainTails), nullptr);
  m.index.clear();
  // Entries of the previous module are released: nothing refers to them any more.
  m.entries.clear();
  if (pass == 1) {
    m.nlibRecords.clear();
    m.nlibCreated = true;
  }
  m.recordCounter = 0;
  m.currentDefinition = nullptr;
  m.variableNameList.clear();
}

void StartModule(MacroState& macros, int pass) {
  ClearLibraryList(macros);
  ResetMacroStore(macros, pass);
  macros.definitionMode = false;
  macros.skipDefinition = false;
  if (pass == 1) {
    macros.ref.attributeMode = false;
    macros.ref.symbolAttributeMode = false;
  }
}

MacroEntry* BeginDefinition(MacroState& macros, const Name6& name) {
  MacroState& m = macros;
  const int h = HashName(name);
  MacroEntry* entry = FindMacro(macros, name);
  if (entry == nullptr) {
    m.entries.push_back(std::make_unique<MacroEntry>());
    entry = m.entries.back().get();
    entry->name = name;
    entry->defined = false;
    // Appended at the end of its chain.
    if (m.chainTails[h] == nullptr) {
      m.macroTable[h] = entry;
    } else {
      m.chainTails[h]->next = entry;
    }
    m.chainTails[h] = entry;
    if (name != kBlankName6) m.index.emplace(PackName(name), entry);
  }
  entry->variableCount = 0;
  entry->parameterCount = 0;
  entry->firstRecord = m.recordCounter + 1;
  entry->lineCount = 0;
  entry->defined = true;
  m.currentDefinition = entry;
  m.variableNameList.clear();
  return entry;
}

void StoreDefinitionLine(const MacroParts& as, MacroEntry* entry) {
  MacroState& m = as.macros;
  if (entry == nullptr) {
    RecordDiagnostic(as.diag, DiagnosticCode::kMacroProgramError1);
    return;
  }
  if (!entry->defined) {
    RecordDiagnostic(as.diag, DiagnosticCode::kMacroProgramError2);
    return;
  }
  if (entry != m.currentDefinition) {
    RecordDiagnostic(as.diag, DiagnosticCode::kMacroProgramError3);
    return;
  }

  // The mnemonic is found as ParseStatementHead finds it: label, blank run, mnemonic.
  Scanner& scan = as.scan;
  scan.column = 0;
  NextChar(scan);
  QuietToken(as.scan, as.diag);
  if (scan.tokenKind == Token::kName) QuietToken(as.scan, as.diag);
  if (scan.tokenKind == Token::kBlank) QuietToken(as.scan, as.diag);
  int code = scan.tokenKind == Token::kName ? DirectiveCodeOf(scan.tokenName) : kNotDirective;

  char out[kRecordSize + 1];
  std::memset(out, ' ', sizeof out);
  if (code != kNotDirective) {
    if (!FieldCheck(as.scan, as.diag, code)) return;
    if (code == kDirMacro || code == kDirVar) DeclareOperands(as, entry, code == kDirMacro);
  }
  if (code == kNotDirective || code == kDirAsg || code == kDirIf) {
    if (!EncodeLine(as, code == kNotDirective, out)) return;
  } else {
    std::memcpy(out + 1, scan.lineBuffer + 1, kLineWidth);
  }
  if (code != kNotDirective) {
    std::memmove(out + 3, out + 1, kLineWidth - 2);
    out[1] = static_cast<char>(kDirectiveMark);
    out[2] = static_cast<char>(0x80 + code);
  }
  out[kRecordSize] = ' ';  // the filler byte
  ++m.recordCounter;
  WriteRecord(m.nlibRecords, m.recordCounter, out + 1);
  NoteRecordOrigin(as.macros, as.sources, m.recordCounter);
  ++entry->lineCount;
}

void EndDefinition(MacroState& macros) { macros.variableNameList.clear(); }

MacroEntry* FindDefinedMacro(MacroState& macros, const Name6& name) {
  // A blank name can only be a hidden entry, which the index does not hold.
  if (!SameName(name, kBlankName6)) {
    auto it = macros.index.find(PackName(name));
    return it == macros.index.end() ? nullptr : it->second;
  }
  for (MacroEntry* e = macros.macroTable[HashName(name)]; e != nullptr; e = e->next) {
    if (SameName(e->name, name)) return e;
  }
  return nullptr;
}

int FindVariableName(const MacroState& macros, const Name6& name) {
  const std::vector<Name6>& list = macros.variableNameList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == kBlankName6) return -1;
    if (list[i] == name) return static_cast<int>(i);
  }
  return -1;
}

void DeclareVariable(MacroState& macros, Diagnostics& diag, MacroEntry* entry, const Name6& name) {
  if (FindVariableName(macros, name) != -1) {
    RecordDiagnostic(diag, DiagnosticCode::kVariableDefined);
    return;
  }
  if (entry->variableCount == kMaxMacroVariables) {
    RecordDiagnostic(diag, DiagnosticCode::kTooManyVariables);
    return;
  }
  macros.variableNameList.push_back(name);
  ++entry->variableCount;
}

void ReadBodyLine(MacroState& macros, Diagnostics& diag, MacroEntry* entry, int n, char* buffer) {
  if (entry == nullptr || entry->lineCount < n) {
    std::memset(buffer + 1, ' ', kRecordSize);
    RecordDiagnostic(diag, entry == nullptr ? DiagnosticCode::kMacroProgramError1
                                            : DiagnosticCode::kMacroProgramError4);
    return;
  }
  if (!entry->defined) {
    std::memset(buffer + 1, '*', kLineWidth);
    buffer[kRecordSize] = ' ';
    return;
  }
  ReadRecord(macros.nlibRecords, entry->firstRecord + n, buffer + 1);
}

void MacroAnswers::AppendNames(std::vector<std::string>& names) const {
  auto add = [&names](const Name6& name) {
    std::string_view text = View(name);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty()) names.emplace_back(text);
  };
  for (const std::unique_ptr<MnemonicEntry>& row : parts_.mnemonics.rows) add(row->name);
  for (const std::unique_ptr<MacroEntry>& entry : parts_.macros.entries) {
    if (entry->defined) add(entry->name);
  }
}

}  // namespace zarn
