// Macro expansion in both passes: the call's operands bound to parameters, the body
// read back line by line, references replaced by text, directives executed, and
// every other generated line assembled like a source statement of the pass.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "macro/macro.h"
#include "macro/macro_internal.h"
#include "macro/macro_parts.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"

namespace zarn {
namespace {

/// Binding is over when the current character is a blank or tab or the line ended.
bool BindingOver(const Scanner& scan) {
  return scan.charClass == CharKind::kEndOfLine || IsBlankOrTab(scan.currentChar);
}

/// The last column of lineBuffer[1..115] that holds anything but a blank (0 when
/// none). A body record carries its padding: the scanner is told where it starts, so
/// that no blank run of a body line is walked to the end of the line.
int LastTextColumn(const Scanner& scan) { return LastNonBlank(scan.lineBuffer, kLineWidth); }

/// The facts of body line n of a stored body whose facts are not held yet: room is
/// made for every line of the body at once (none is known yet when the body is new).
[[gnu::noinline]] BodyLineFacts* NewFactsOf(MacroEntry& entry, int n) {
  if (entry.lineFactsOf != entry.firstRecord) {
    entry.lineFacts.clear();
    entry.lineFactsOf = entry.firstRecord;
  }
  const auto index = static_cast<std::size_t>(n);
  entry.lineFacts.resize(std::max(index, static_cast<std::size_t>(entry.lineCount)) + 1);
  return &entry.lineFacts[index];
}

/// The facts of body line n of `entry`, or nullptr when the line is not a stored one.
BodyLineFacts* FactsOf(MacroEntry& entry, int n) {
  if (!entry.defined || n > entry.lineCount) return nullptr;
  const auto index = static_cast<std::size_t>(n);
  if (entry.lineFactsOf == entry.firstRecord && index < entry.lineFacts.size()) {
    return &entry.lineFacts[index];
  }
  return NewFactsOf(entry, n);
}

/// The last text column of the body line in lineBuffer: found once per stored line,
/// then remembered in its facts.
int BodyTextEnd(BodyLineFacts* facts, const Scanner& scan) {
  if (facts == nullptr) return LastTextColumn(scan);
  // A line of blanks only is found again each time: 0 marks "not known".
  if (facts->textEnd == 0) facts->textEnd = static_cast<std::uint8_t>(LastTextColumn(scan));
  return facts->textEnd;
}

/// Scans the word of a directive line afresh (see ScanDirectiveWord), noting where
/// the scan ended when it can be remembered.
[[gnu::noinline]] void ScanDirectiveWordAfresh(Scanner& scan, Diagnostics& diag,
                                               BodyLineFacts* facts) {
  WordScanEnd* end = facts != nullptr ? &facts->wordEnd : nullptr;
  // On to the '$' of the directive word, as NextRawChar steps would go.
  if (scan.charClass != CharKind::kEndOfLine && scan.currentChar != '$') {
    scan.column = FindEitherByte(scan.lineBuffer, scan.column + 1, kLineWidth, '$', '$') - 1;
    NextRawChar(scan);
  }
  // Whether the scan records anything is known only while diagnostics are recorded
  // and the list has room.
  const bool observed = diag.recordingOn && diag.diagnosticCount < kMaxStatementDiagnostics;
  const int before = diag.diagnosticCount;
  // A qualifier after the word sets tokenQualifier; a mark no scan writes there shows
  // whether it did.
  const std::array<char, 2> qualifier = scan.tokenQualifier;
  scan.tokenQualifier = {'\0', '\0'};
  NextToken(scan, diag);
  const bool qualifierRead = scan.tokenQualifier != std::array<char, 2>{'\0', '\0'};
  if (!qualifierRead) scan.tokenQualifier = qualifier;
  NextRawChar(scan);
  if (facts != nullptr && observed && diag.diagnosticCount == before) facts->quietWord = true;
  // A name (or the end of the line) sets no other field than those noted.
  const bool named = scan.tokenKind == Token::kName || scan.tokenKind == Token::kLocation;
  if (end != nullptr && !qualifierRead && (named || scan.tokenKind == Token::kBlank)) {
    *end = WordScanEnd{.known = true,
                       .named = named,
                       .collapseBlanks = scan.collapseBlanks,
                       .inMacroBody = scan.inMacroBody,
                       .currentChar = scan.currentChar,
                       .charClass = scan.charClass,
                       .tokenKind = scan.tokenKind,
                       .tokenName = scan.tokenName,
                       .column = scan.column,
                       .tokenStart = scan.tokenStart};
  }
}

/// Scans the word of a directive line (scanner on the byte after the code) and
/// steps over the character after it, where the directive's operands start. Notes in
/// `facts` when the scan recorded no diagnostic. A scan that records nothing (or
/// runs while nothing is recorded) is not made again: the scanner is put where the
/// previous scan of the same line left it.
void ScanDirectiveWord(const MacroParts& as, BodyLineFacts* facts) {
  Scanner& scan = as.scan;
  const bool remembered = facts != nullptr && facts->wordEnd.known &&
                          (!as.diag.recordingOn || facts->quietWord) &&
                          facts->wordEnd.collapseBlanks == scan.collapseBlanks &&
                          facts->wordEnd.inMacroBody == scan.inMacroBody;
  if (!remembered) {
    ScanDirectiveWordAfresh(as.scan, as.diag, facts);
    return;
  }
  const WordScanEnd& end = facts->wordEnd;
  scan.column = end.column;
  scan.currentChar = end.currentChar;
  scan.charClass = end.charClass;
  scan.tokenKind = end.tokenKind;
  scan.tokenStart = end.tokenStart;
  if (end.named) scan.tokenName = end.tokenName;
}

/// Builds the generated line of an ordinary body line (scanner on its first byte,
/// padFrom set for the body line) and puts it into lineBuffer; the scanner is left
/// anywhere on the line.
void GenerateLine(const MacroParts& as) {
  Scanner& scan = as.scan;
  // A short piece is copied as one fixed chunk of kChunk bytes whenever its source
  // has that many: the bytes written past the piece are covered by the next piece,
  // or blanked again after the last one, and `out` has room for a chunk past its end.
  constexpr int kChunk = 16;
  char out[kLineWidth + 1 + kChunk];
  std::memset(out, ' ', sizeof out);
  int outCol = 0;
  auto append = [&](const char* text, int length, int readable) {
    const int kept = std::clamp(kLineWidth - outCol, 0, length);  // later ones are dropped
    if (kept > 0) {
      if (kept <= kChunk && readable >= kChunk) {
        std::memcpy(out + outCol + 1, text, kChunk);
      } else {
        std::memcpy(out + outCol + 1, text, static_cast<std::size_t>(kept));
      }
    }
    outCol += length;
  };
  // The blanks that pad the body line to its end would only be copied onto the
  // blanks of `out`: the walk stops at the last other character.
  const int end = scan.padFrom - 1;
  while (scan.charClass != CharKind::kEndOfLine && scan.column <= end) {
    if (scan.currentChar == kPlainMark || scan.currentChar == kColonMark) {
      FetchReference(as, true);
      const ReferenceResult& ref = as.macros.ref;
      append(ref.text, ref.textLength, static_cast<int>(sizeof ref.text));
    } else {
      // The text up to the next reference or the end is copied as it stands; the
      // scanner then stands where NextRawChar would leave it after the last one.
      const int last =
          FindEitherByte(scan.lineBuffer, scan.column + 1, end, kPlainMark, kColonMark) - 1;
      append(scan.lineBuffer + scan.column, last - scan.column + 1,
             static_cast<int>(sizeof scan.lineBuffer) - scan.column);
      scan.column = last;
      NextRawChar(scan);
    }
  }
  const int used = std::min(outCol, kLineWidth);
  std::memset(out + used + 1, ' ', kChunk);  // what the last chunk wrote past the text
  std::memcpy(scan.lineBuffer + 1, out + 1, kLineWidth);
  scan.padFrom = used + 1;
}

/// Assembles the generated line now in lineBuffer as a statement of the pass.
void ProcessGeneratedLine(Scanner& scan, Diagnostics& diag, ExpansionSteps& steps) {
  steps.StartStatement();
  scan.column = 0;
  NextChar(scan);
  if (scan.lineBuffer[1] == '*') return;  // a comment
  ParseStatementHead(scan, diag);
  steps.AssembleStatement();
}

/// Where an operand of the call stands in lineBuffer: from column `start`,
/// `length` characters (a list's parentheses excluded).
struct OperandText {
  int start = 0;
  int length = 0;
};

/// The characters that end an operand, open or close a list or a quoted text, or
/// separate list items: every other character simply goes on the operand.
constexpr std::array<bool, 256> MakeOperandMarks() {
  std::array<bool, 256> marks{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    marks[static_cast<std::size_t>(c)] =
        ch == '\'' || ch == ',' || ch == '(' || ch == ')' || IsBlankOrTab(ch);
  }
  return marks;
}
constexpr std::array<bool, 256> kOperandMarks = MakeOperandMarks();

/// Reads one operand of the call from the scanner's column up to the comma or blank
/// that ends it, and sets its list and indexed attributes and its item count.
/// `quoted` is the quote state, which carries over from one operand to the next.
OperandText ScanOperand(Scanner& scan, MacroVariable& v, bool last, bool& quoted) {
  OperandText text{scan.column, 0};
  int items = 1;
  int depth = 0;
  bool candidate = scan.currentChar == '(';
  // The characters are read straight from the line; the scanner is put where the
  // raw steps over them would leave it.
  if (scan.charClass == CharKind::kEndOfLine) return text;
  int column = scan.column;
  for (; column <= kLineWidth; ++column) {
    const char c = scan.lineBuffer[column];
    if (!kOperandMarks[static_cast<unsigned char>(c)]) {
      ++text.length;
      continue;
    }
    if (c == '\'') quoted = !quoted;
    if (c == ',' && depth == 0 && !last) break;
    if (IsBlankOrTab(c) && !quoted) break;
    ++text.length;
    if (c == ',' && (depth == 1 || (depth == 0 && last))) ++items;
    if (c == '(') ++depth;
    if (c == ')') {
      --depth;
      if (depth == 0) {
        const char after = scan.lineBuffer[column + 1];
        if (candidate && (after == ',' || IsBlankOrTab(after))) {
          ++text.start;
          text.length -= 2;
          v.attributes[kList] = true;
          v.number = static_cast<std::int16_t>(text.length == 0 ? 0 : items);
        } else {
          candidate = false;
          v.attributes[kIndexed] = true;
        }
      }
    }
  }
  scan.column = column - 1;
  NextRawChar(scan);
  if (last && items > 1) {
    v.attributes[kList] = true;
    v.number = static_cast<std::int16_t>(items);
  }
  return text;
}

/// The attributes read from the operand's first and last characters, and its text.
void StoreOperand(const Scanner& scan, MacroVariable& v, OperandText text) {
  v.length = text.length;
  v.attributes[kPresent] = text.length != 0;
  const char first = scan.lineBuffer[text.start];
  if (!v.attributes[kList]) {
    if (first == '@' && !v.attributes[kIndexed]) v.attributes[kDirect] = true;
    if (first == '*') {
      bool plus = text.length > 0 && scan.lineBuffer[text.start + text.length - 1] == '+';
      v.attributes[plus ? kAutoIncrement : kIndirect] = true;
    }
  }
  if (text.length <= 6) {
    v.storage = 1;
    SetShortText(v, scan.lineBuffer + text.start, text.length);
  } else {
    v.storage = 2;
    v.text.assign(scan.lineBuffer + text.start, static_cast<size_t>(text.length));
  }
}

/// The operand's value as an expression (after a leading "*" or "@"); its
/// diagnostics are not the call's, and the scanner is put back where it stood.
void EvaluateOperand(const MacroParts& as, MacroVariable& v, OperandText text) {
  Scanner& scan = as.scan;
  const char first = scan.lineBuffer[text.start];
  const int resume = scan.column;
  const char resumeChar = scan.currentChar;
  const CharKind resumeClass = scan.charClass;
  bool skipFirst = first == '*' || (first == '@' && !v.attributes[kIndexed]);
  scan.column = text.start - 1 + (skipFirst ? 1 : 0);
  NextChar(scan);
  NextToken(scan, as.diag);
  ExprResult value;
  EvaluateExpression(as.expression, value);
  v.number = static_cast<std::int16_t>(value.value & 0xFFFF);
  as.diag.diagnosticCount = 0;
  scan.column = resume;
  scan.currentChar = resumeChar;
  scan.charClass = resumeClass;
}

/// Where body line `line` of `entry` was read.
BodyLineOrigin BodyOrigin(const MacroState& m, const MacroEntry& entry, int line) {
  const auto record = static_cast<std::size_t>(entry.firstRecord + line);
  if (line > entry.lineCount || record > m.recordOrigins.size()) return BodyLineOrigin{};
  return m.recordOrigins[record - 1];
}

}  // namespace

void BindParameters(const MacroParts& as, int parameterCount) {
  Scanner& scan = as.scan;
  VariableTable& table = *as.macros.currentTable;
  table.StartCall();

  // A call whose mnemonic reached the end of the line has no operand field.
  if (scan.charClass == CharKind::kEndOfLine) return;
  NextRawChar(scan);
  bool quoted = false;  // persists across operands
  for (int i = 0; i < parameterCount && !BindingOver(scan); ++i) {
    MacroVariable& v = table.At(i);
    const OperandText text = ScanOperand(scan, v, i + 1 == parameterCount, quoted);
    StoreOperand(scan, v, text);
    if (!v.attributes[kList]) EvaluateOperand(as, v, text);
    NextRawChar(scan);  // over the comma or blank that ended the operand
  }
}

void ExpandMacro(const MacroParts& as, ExpansionSteps& steps, MacroEntry* entry) {
  MacroState& m = as.macros;
  if (m.expansionDepth >= m.limits.depth || m.expansionsInCall >= m.limits.perCall) {
    // The refused call, and every expansion it is nested in, end here.
    RecordDiagnostic(as.diag, DiagnosticCode::kIfLevelExceeded);
    m.expansionRefused = true;
    return;
  }
  ++m.expansionDepth;
  ++m.expansionsInCall;
  SourceStack& src = as.sources;
  {
    // The call stands on the statement in hand: a source line, or a body line of
    // the macro around it.
    ExpansionLevel level;
    level.name = entry->name;
    if (src.expansions.empty()) {
      level.callSlot = src.statementSlot;
      level.callOrigin.line = src.slotLine[src.statementSlot];
    } else {
      level.callOrigin = src.expansions.back().body;
    }
    level.callColumn = as.scan.tokenStart > 0 ? as.scan.tokenStart : 1;
    src.expansions.push_back(level);
  }
  steps.BeginCall();

  VariableTable* outerTable = m.currentTable;
  const std::size_t depth = static_cast<std::size_t>(m.expansionDepth);
  if (m.tablesByDepth.size() < depth) m.tablesByDepth.push_back(std::make_unique<VariableTable>());
  m.currentTable = m.tablesByDepth[depth - 1].get();
  BindParameters(as, entry->parameterCount);

  Scanner& scan = as.scan;
  ConditionalState cond;
  int n = 1;
  bool running = true;
  while (running) {
    steps.BeginLine();
    const bool pastEnd = entry->lineCount < n;
    ReadBodyLine(as.macros, as.diag, entry, n, scan.lineBuffer);
    const int line = n++;
    src.expansions.back().body = BodyOrigin(m, *entry, line);
    scan.column = 0;
    NextRawChar(scan);
    // A line that is skipped, or past the stored ones, is not read further.
    const bool skipped = pastEnd || (cond.Skipping() && scan.currentChar != kDirectiveMark);
    BodyLineFacts* facts = skipped ? nullptr : FactsOf(*entry, line);
    scan.padFrom = skipped ? kLineWidth + 1 : BodyTextEnd(facts, scan) + 1;

    if (pastEnd) {
      // A body read past its stored lines never reaches its end.
      steps.NotListable();
      running = false;
    } else if (scan.currentChar == kDirectiveMark) {
      NextRawChar(scan);
      const unsigned char code = static_cast<unsigned char>(scan.currentChar);
      steps.NotListable();
      ScanDirectiveWord(as, facts);
      bool endExpansion = false;
      switch (code) {
        case 0x82:  // $VAR
          break;
        case 0x83:  // $ASG
          if (!cond.Skipping()) AssignVariable(as);
          break;
        case 0x84:  // $IF
          DoIf(as, cond, endExpansion);
          break;
        case 0x85:  // $ELSE
          DoElse(as.diag, cond, endExpansion);
          break;
        case 0x86:  // $ENDIF
          DoEndif(as.diag, cond, endExpansion);
          break;
        case 0x87:  // $END
          endExpansion = true;
          break;
        default:  // a $MACRO line inside a body
          RecordDiagnostic(as.diag, DiagnosticCode::kMacroProgramError6);
          break;
      }
      if (endExpansion) running = false;
    } else if (cond.Skipping()) {
      steps.NotListable();
    } else {
      GenerateLine(as);
      ProcessGeneratedLine(as.scan, as.diag, steps);
    }

    steps.EndLine();
    if (m.expansionRefused) running = false;
  }

  m.currentTable = outerTable;
  --m.expansionDepth;
  src.expansions.pop_back();
  if (m.expansionDepth == 0) {
    m.expansionRefused = false;
    m.expansionsInCall = 0;
    m.directoriesInCall.clear();
  }
  steps.EndCall();
}

}  // namespace zarn
