// The pass-2 handlers of the directives: checks, listing effects and data generation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "listing/listing.h"
#include "macro/macro.h"
#include "pass1/size_check.h"
#include "pass2/pass2_context.h"
#include "pass2/pass_two.h"
#include "sections/object_writer.h"
#include "sections/sections.h"
#include "services/text.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "source/symbols.h"
#include "tables/mnemonics.h"

namespace zarn {

namespace {

// ReadTextString stops storing at this count, and DirectivePass2 hands the same number to the size
// check as the point where a string is cut; the two uses must stay equal.
constexpr int kTextLimit = 53;  // characters one TEXT statement can hold

// A line with diagnostics is listed even while UNL has the listing off, so an error always shows
// its source line.
bool ListingCondition(const Pass2Context& as) {
  return as.diag.DiagnosticCount > 0 || as.pass2.ListingOn;
}

// Call it with the scanner on the token after the last operand; a blank token there means the
// operand field has ended.
void WarnTrailing(Pass2Context& as) {
  if (as.scan.TokenKind != Token::kBlank)
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
}

// A relocatable symbol without a section of its own counts as relative to the program section, the
// same rule the scratch file records follow.
SectionRecord* SectionOf(const LocationState& loc, const SymbolEntry& entry) {
  return entry.Section ? entry.Section : ProgramSection(loc);
}

/// The statement line for a handler that lists its line itself (location only).
void ListOwnLine(Pass2Context& as) {
  if (ListingCondition(as)) {
    ListLine(as, true, LineColumns::kLocation, as.pass2.LineValue);
    if (as.diag.DiagnosticCount > 0) ListDiagnostics(as);
    // The line has been listed here, so the flag is cleared to keep it from being listed a second
    // time after the handler returns.
    as.pass2.ListThisLine = false;
  }
}

// BSS (the label addresses the first byte) and BES (the byte after the block).
void ReserveDirective(Pass2Context& as, bool labelLast) {
  LocationState& loc = as.loc;
  // The size is evaluated straight into LineValue.
  ExprResult& size = as.pass2.LineValue;
  NextToken(as.scan, as.diag);
  EvaluateExpression(as.expression, size);
  WarnTrailing(as);
  // The sum is widened to 64 bits so that it cannot wrap before the comparison. With the counter
  // at 65000 a size of 535 is accepted, since it ends at 65535, and 536 is refused.
  const bool accepted = size.Reloc == RelocKind::kAbsolute && size.Known && size.Value >= 0 &&
                        std::int64_t{loc.LocationCounter} + size.Value <= 65535;
  if (!accepted) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    // A refused size leaves the counter where it was and the object output untouched, and the line
    // is not listed by this handler.
    return;
  }
  const auto n = static_cast<std::uint16_t>(size.Value);
  // BES moves the counter before the label check and the listing, BSS after them. With the counter
  // at >0100 and a size of 16, a BES label is checked at >0110 and a BSS label at >0100.
  if (labelLast) AdvanceLocation(loc, n);
  if (as.scan.HasLabel) CheckLabelPass2(as);
  if (ListingCondition(as)) {
    ListLine(as, true, LineColumns::kLocation, size);
    if (as.diag.DiagnosticCount > 0) ListDiagnostics(as);
  }
  as.pass2.ListThisLine = false;
  if (!labelLast) AdvanceLocation(loc, n);
  // The reserved bytes are not emitted, so a held byte goes out first and the next output needs a
  // fresh load address. A size of zero leaves no gap, and a held byte can still be paired with the
  // next one.
  if (n != 0) {
    FlushPendingByte(as.object);
    as.object.LoadAddressDue = true;
  }
}

// A loader places each byte right after the one before, so the counter and the
// object must never part: a held byte at an odd counter is completed with a zero,
// a held byte at an even counter (code begun at an odd address) goes out alone.
void EvenDirective(Pass2Context& as) {
  LocationState& loc = as.loc;
  if (loc.LocationCounter & 1) {
    AdvanceLocation(loc, 1);
    if (as.object.BytePending) {
      PadPendingByte(as.object, as.Pass);
    } else {
      // The skipped byte is never emitted here, so what follows needs a load address of its own to
      // land on the even location.
      as.object.LoadAddressDue = true;
    }
  } else {
    FlushPendingByte(as.object);
  }
}

void SectionEndDirective(Pass2Context& as, DirectiveCode code) {
  LocationState& loc = as.loc;
  // Absolute code has no section to end: the mnemonic is not compared with anything, yet the
  // program section is still selected below.
  if (loc.AbsoluteMode) {
    RecordDiagnostic(as.diag, DiagnosticCode::kInvalidAbsoluteDirective);
  } else {
    // The section that is really open decides, and the mnemonic is only compared with it. DEND
    // inside a common records kCendAssumed and ends the common all the same.
    switch (loc.CurrentSection->kind) {
      case SectionKind::kProgram:
        if (code != DirectiveCode::kPEND) RecordDiagnostic(as.diag, DiagnosticCode::kPendAssumed);
        break;
      case SectionKind::kData:
        if (code != DirectiveCode::kDEND) RecordDiagnostic(as.diag, DiagnosticCode::kDendAssumed);
        break;
      case SectionKind::kCommon:
        if (code != DirectiveCode::kCEND) RecordDiagnostic(as.diag, DiagnosticCode::kCendAssumed);
        break;
    }
  }
  // The label and the line show the location reached in the section being ended.
  if (as.scan.HasLabel) CheckLabelPass2(as);
  ListOwnLine(as);
  // This must come after the label check and the listing, because it moves the counter to where
  // the program section resumes. In pass 2 it also writes out a held byte and makes a load address
  // due.
  SelectSection(as, kBlankName6, SectionKind::kProgram);
}

void CommonDirective(Pass2Context& as) {
  Scanner& scan = as.scan;
  // The blank common is the default: a CSEG without an operand selects it, and so does one whose
  // operand is not a quoted string, after its diagnostic.
  Name6 name = MakeName6("$BLANK");
  if (scan.CurrentChar == '\'') {
    ReadQuotedString(scan, as.diag, name.data(), 6);
  } else if (!IsBlankOrTab(scan.CurrentChar)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kStringRequired);
  }
  SelectSection(as, name, SectionKind::kCommon);
  if (!IsBlankOrTab(scan.CurrentChar)) RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
}

// Only the syntax is checked here; the option flags themselves are not touched, as they come from
// pass 1 in the module state.
void OptionDirective(Pass2Context& as) {
  Scanner& scan = as.scan;
  do {
    // This reads the token after the blank on the first round and the token after a comma on later
    // ones. When it is not a name it stays current, so an empty entry such as the one in ",B" gets
    // its diagnostic and the loop goes on with B.
    NextToken(scan, as.diag);
    if (scan.TokenKind != Token::kName) {
      RecordDiagnostic(as.diag, DiagnosticCode::kSymbolRequired);
    } else {
      // An option is recognized by its first letter alone, so a longer word with a valid first
      // letter passes.
      if (std::strchr("BDFNSTX", scan.TokenName[0]) == nullptr)
        RecordDiagnostic(as.diag, DiagnosticCode::kInvalidOption);
      NextToken(scan, as.diag);
    }
  } while (scan.TokenKind == Token::kComma);
  WarnTrailing(as);
  as.pass2.LineKind = LineColumns::kBlank;
}

void TitleDirective(Pass2Context& as) {
  as.pass2.ListThisLine = false;
  char title[50];
  ReadQuotedString(as.scan, as.diag, title, 50);
  // The whole 50-character buffer is copied, so PageTitle must have room for at least that many.
  std::memcpy(as.listing.PageTitle, title, sizeof title);
  // Trailing text is reported only when the statement has no diagnostic yet; a malformed string
  // would otherwise draw a second message for the same mistake.
  if (as.diag.DiagnosticCount == 0 && !IsBlankOrTab(as.scan.CurrentChar)) {
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  }
}

void IdentDirective(Pass2Context& as) {
  // The module name was settled by pass 1; only the syntax is checked here.
  char name[8];
  ReadQuotedString(as.scan, as.diag, name, 8);
  if (as.diag.DiagnosticCount == 0 && as.scan.CurrentChar != ' ')
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  as.pass2.LineKind = LineColumns::kBlank;
}

// Pass 1 has already given the label its value. This evaluates the operand again and checks that
// value, relocation and section agree with the symbol's entry, recording a diagnostic where they
// differ.
void EquateDirective(Pass2Context& as) {
  Scanner& scan = as.scan;
  ExprResult& value = as.pass2.LineValue;
  // LineValue is shared by all statements, so it is reset before the early exits; otherwise the
  // line could show a value left by an earlier statement.
  value = ExprResult{};
  as.pass2.LineKind = LineColumns::kValue;
  if (!scan.HasLabel) {
    RecordDiagnostic(as.diag, DiagnosticCode::kLabelRequired);
    return;
  }
  NextToken(scan, as.diag);
  if (scan.TokenKind == Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOperandMissing);
  } else {
    EvaluateExpression(as.expression, value);
    // The range joins the signed and the unsigned 16-bit ranges, so both -1 and 65535 are
    // accepted.
    if (value.Value < -32768 || value.Value > 65535) {
      RecordDiagnostic(as.diag, DiagnosticCode::kValueTruncated);
    } else if (!value.Known) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
    } else {
      SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, scan.LabelName);
      if (entry) entry->AttrUndf = false;
      if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
        RecordDiagnostic(as.diag, DiagnosticCode::kInvalidExpression);
      } else if (entry->Predefined) {
        // The command line defined it first.
        RecordDiagnostic(as.diag, DiagnosticCode::kDuplicateDefinition);
      } else {
        const bool absolute = value.Reloc == RelocKind::kAbsolute;
        // Both sides are compared as 16-bit patterns: an operand of -1 matches a stored >FFFF. An
        // absolute and a relocatable value conflict even when their numbers are equal.
        if (static_cast<std::int16_t>(value.Value) != static_cast<std::int16_t>(entry->Value) ||
            entry->IsAbsolute != absolute) {
          RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
        } else if (absolute) {
          // Section ids start at 2, so a Base of 1 cannot be mistaken for a section.
          entry->RegClass = value.Base == 1 ? 1 : 0;  // the port flag, never a section id
        } else if (SectionOf(as.loc, *entry) != FindSectionById(as.loc, value.Base)) {
          // The offsets agree but the sections differ, for example >0010 in the data section
          // against >0010 in the program section.
          RecordDiagnostic(as.diag, DiagnosticCode::kOperandConflict);
        }
        entry->DefMark = true;
      }
    }
    WarnTrailing(as);
  }
  // The label stands for the operand's value, not for the location, so it is withdrawn here before
  // the usual label check could compare it with the counter.
  scan.HasLabel = false;
}

// DEF wants names defined in the module, REF and SREF want external ones, and LOAD looks nothing
// up and checks only the form of the list.
enum class NameListCheck { kEntry, kExternal, kSyntaxOnly };

// DEF, REF/SREF and LOAD: a comma-separated list of names.
void NameListDirective(Pass2Context& as, NameListCheck check) {
  Scanner& scan = as.scan;
  NextToken(scan, as.diag);
  if (scan.TokenKind != Token::kName) RecordDiagnostic(as.diag, DiagnosticCode::kSymbolRequired);
  while (scan.TokenKind == Token::kName) {
    SymbolEntry* entry = nullptr;
    if (check == NameListCheck::kEntry) {
      entry = LookupSymbol(as.symbols, RecordingOf(as), true, scan.TokenName);
    } else if (check == NameListCheck::kExternal) {
      entry = LookupSymbol(as.symbols, RecordingOf(as), false, scan.TokenName);
      if (entry) entry->AttrUndf = false;
    }
    // The lookup has to come before this call, which replaces TokenName; the result is carried
    // over in entry and judged afterwards.
    NextToken(scan, as.diag);
    if (check == NameListCheck::kEntry) {
      if (entry && entry->Kind == SymbolKind::kExternal) {
        RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
      } else if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
        RecordDiagnostic(as.diag, DiagnosticCode::kUndefinedSymbol);
      }
    } else if (check == NameListCheck::kExternal) {
      if (entry == nullptr || entry->Kind != SymbolKind::kExternal)
        RecordDiagnostic(as.diag, DiagnosticCode::kRefAndDef);
    }
    if (scan.TokenKind == Token::kComma) {
      NextToken(scan, as.diag);
    } else if (scan.TokenKind != Token::kBlank) {
      // The token is not stepped over: if it is a name the loop takes it as the next entry,
      // otherwise the loop ends and WarnTrailing sees it.
      RecordDiagnostic(as.diag, DiagnosticCode::kCommaMissing);
    }
  }
  WarnTrailing(as);
}

void EndDirective(Pass2Context& as) {
  Scanner& scan = as.scan;
  // A held byte belongs to the module's code and has to go out before the entry point field is
  // written.
  FlushPendingByte(as.object);
  as.pass2.LineKind = LineColumns::kBlank;
  // Set before the operand is read, so the module ends even when the entry point is missing or
  // invalid.
  as.module.ModuleEnded = true;
  NextToken(scan, as.diag);
  if (scan.TokenKind == Token::kName) {
    SymbolEntry* entry = LookupSymbol(as.symbols, RecordingOf(as), false, scan.TokenName);
    if (entry == nullptr || entry->Kind != SymbolKind::kDefined) {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRelocation);
    } else if (entry->IsAbsolute) {
      // The tag tells the two kinds of entry point apart: '1' goes with an absolute value, '2'
      // with an offset in the program section. A symbol in a data or common section is refused.
      WriteTaggedField(as.object, '1', entry->Value);
    } else if (SectionOf(as.loc, *entry)->kind == SectionKind::kProgram) {
      WriteTaggedField(as.object, '2', entry->Value);
    } else {
      RecordDiagnostic(as.diag, DiagnosticCode::kInvalidRelocation);
    }
  } else if (scan.TokenKind != Token::kBlank) {
    RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
  }
}

void CopyDirective(Pass2Context& as) {
  as.pass2.LineKind = LineColumns::kBlank;
  // The statement loop lists the line and its kCopyOpenError or kCopyNameMissing.
  if (!OpenCopyFile(as)) return;
  // The line is listed under the outer file's numbering before the included file's
  // numbering starts. The label is checked afterwards, like that of most directives,
  // so a label on COPY is defined on line 0 of the included file, and a diagnostic
  // for it lists the line again there.
  if (ListingCondition(as)) {
    ListLine(as, true, LineColumns::kBlank, as.pass2.LineValue);
    if (as.diag.DiagnosticCount > 0) ListDiagnostics(as);
  }
  // Cleared whether or not the line was listed above, since from the next call on the numbering is
  // that of the included file.
  as.pass2.ListThisLine = false;
  PushLineNumbering(as);
}

/// One value of a BYTE or DATA list; the scanner ends on a comma or a blank token. A comma
/// where a value should stand is an empty operand, like the end of the field.
ExprResult ReadDataValue(Pass2Context& as, bool isByte) {
  Scanner& scan = as.scan;
  ExprResult r;
  NextToken(scan, as.diag);
  if (scan.TokenKind == Token::kBlank || scan.TokenKind == Token::kComma) {
    RecordDiagnostic(as.diag, DiagnosticCode::kOperandMissing);
    // The empty operand still yields a value, so "DATA 1,,3" occupies three words. The token stays
    // current: a comma keeps ReadDataList going, a blank ends it.
    return r;
  }
  EvaluateExpression(as.expression, r);
  if (isByte) {
    if (r.Reloc != RelocKind::kAbsolute) {
      RecordDiagnostic(as.diag, DiagnosticCode::kAbsoluteValueRequired);
      // A byte cannot carry a relocation, so it is dropped after the diagnostic. The value stays,
      // and DataDirective emits its low eight bits.
      r.Reloc = RelocKind::kAbsolute;
    } else if (r.Value < -128 || r.Value > 255) {
      RecordDiagnostic(as.diag, DiagnosticCode::kByteValueTruncated);
      // An out-of-range byte becomes zero instead of being cut to its low bits: 300 gives 0, not
      // 44. The accepted range covers signed and unsigned bytes, so -1 passes and is emitted as
      // >FF.
      r.Value = 0;
    }
  } else if (r.Value < -32768 || r.Value > 65535) {
    RecordDiagnostic(as.diag, DiagnosticCode::kValueTruncated);
  }
  // Whatever the expression left unread is skipped, so that ReadDataList finds the comma or blank
  // it tests for.
  SkipToFieldEnd(scan, as.diag);
  return r;
}

void ReadDataList(Pass2Context& as, bool isByte, std::vector<ExprResult>& values) {
  // The body runs at least once, so the list is never empty, even for a statement without
  // operands.
  do {
    values.push_back(ReadDataValue(as, isByte));
  } while (as.scan.TokenKind == Token::kComma);
  WarnTrailing(as);
}

ExprResult ByteValue(std::uint8_t b) {
  ExprResult r;
  r.Value = b;
  return r;
}

/// The string of a TEXT statement, read at CurrentChar with every blank counted, one
/// byte value per character appended to `text`.
void ReadTextString(Pass2Context& as, std::vector<ExprResult>& text) {
  Scanner& scan = as.scan;
  // Blanks inside the string are data, so collapsing is turned off before the first character is
  // stepped over and turned back on at the end, which every path reaches.
  scan.CollapseBlanks = false;
  bool negated = false;
  if (scan.CurrentChar == '-') {
    negated = true;
    NextChar(scan);
  }
  if (scan.CurrentChar == '\'') {
    NextChar(scan);
    for (;;) {
      if (scan.CharClass == CharKind::kEndOfLine) {
        RecordDiagnostic(as.diag, DiagnosticCode::kCloseQuoteMissing);
        break;
      }
      // A quote either closes the string or is the first of a pair. For a pair the second quote is
      // now current and is stored below, so 'IT''S' gives the four characters I, T, ' and S.
      if (scan.CurrentChar == '\'') {
        NextChar(scan);
        // Two quotes in a row stand for one quote character.
        if (scan.CurrentChar != '\'' || scan.CharClass == CharKind::kEndOfLine) break;
      }
      // The cast keeps character codes above 127 positive where char is signed.
      text.push_back(ByteValue(static_cast<std::uint8_t>(scan.CurrentChar)));
      NextChar(scan);
      if (static_cast<int>(text.size()) == kTextLimit) {
        RecordDiagnostic(as.diag, DiagnosticCode::kStringTooLong);
        break;
      }
    }
    if (!IsBlankOrTab(scan.CurrentChar))
      RecordDiagnostic(as.diag, DiagnosticCode::kTrailingOperands);
    if (text.empty()) RecordDiagnostic(as.diag, DiagnosticCode::kNullString);
  } else {
    RecordDiagnostic(as.diag, IsBlankOrTab(scan.CurrentChar) ? DiagnosticCode::kOpenQuoteMissing
                                                             : DiagnosticCode::kStringRequired);
  }
  scan.CollapseBlanks = true;
  // A leading minus negates the last character only: -'AB' keeps A as 65 and turns B, 66, into
  // 190. The mask keeps a zero byte at zero instead of 256, and an empty string has no last
  // character to change.
  if (negated && !text.empty()) text.back().Value = (256 - text.back().Value) & 0xFF;
}

// BYTE, DATA and TEXT: object output, then the listing of the values.
void DataDirective(Pass2Context& as, DirectiveCode code) {
  LocationState& loc = as.loc;
  ObjectWriter& ow = as.object;
  if (ow.ObjectEnabled && ow.LoadAddressDue) WriteLoadAddress(as.object, as.loc);
  // The label is checked while the counter still stands at the first byte; the counter moves only
  // after all values have been read.
  if (as.scan.HasLabel) CheckLabelPass2(as);
  const std::uint16_t start = loc.LocationCounter;

  std::vector<ExprResult>& values = as.pass2.DataValues;
  // The vector lives in the pass state and is reused, so the values of the previous statement must
  // go first.
  values.clear();
  int step = 1;  // locations per value
  if (code == DirectiveCode::kDATA) {
    step = 2;
    // Words do not join a held byte, so it goes out ahead of them. BYTE and TEXT do not flush,
    // which lets a byte held from an earlier statement be paired with their first one.
    FlushPendingByte(as.object);
    ReadDataList(as, false, values);
    for (const ExprResult& v : values) {
      if (ow.ObjectEnabled) EmitCodeWord(as.object, as.loc, v);
    }
  } else {
    if (code == DirectiveCode::kBYTE) {
      ReadDataList(as, true, values);
    } else {
      ReadTextString(as, values);
    }
    for (const ExprResult& v : values) {
      if (ow.ObjectEnabled) EmitCodeByte(as.object, static_cast<std::uint8_t>(v.Value));
    }
  }
  // The length comes from the number of values, not from what was emitted, so the counter moves
  // the same way with object output off. Three DATA words from >0100 end at >0106.
  const auto end = static_cast<std::uint16_t>(start + step * values.size());
  loc.LocationCounter = end;

  if (ListingCondition(as) && !NothingToList(as.listing, as.diag)) {
    const bool* options = as.module.OptionFlags;
    // The counter is wound back so that each listed value shows its own location, and is set to
    // the end again after the last line.
    loc.LocationCounter = start;
    const LineColumns kind = code == DirectiveCode::kDATA ? LineColumns::kWord : LineColumns::kByte;
    const bool firstOnly = (code == DirectiveCode::kBYTE && options[kOptB]) ||
                           (code == DirectiveCode::kDATA && options[kOptD]) ||
                           (code == DirectiveCode::kTEXT && options[kOptT]);
    // A TEXT statement lists its source line alone, then one line per character.
    const bool sourceAlone = code == DirectiveCode::kTEXT;
    if (firstOnly) {
      // Only TEXT can arrive here without values, when its string is missing or empty; front()
      // must not be called then.
      if (values.empty()) {
        ListLine(as, true, LineColumns::kBlank, as.pass2.LineValue);
      } else {
        ListLine(as, true, kind, values.front());
      }
    } else {
      if (sourceAlone) ListLine(as, true, LineColumns::kBlank, as.pass2.LineValue);
      for (size_t i = 0; i < values.size(); ++i) {
        // For BYTE and DATA the source text goes with the first value only, and later values get
        // lines of their own. For TEXT the source line is already out.
        ListLine(as, !sourceAlone && i == 0, kind, values[i]);
        AdvanceLocation(loc, step);
      }
    }
    loc.LocationCounter = end;
    if (as.diag.DiagnosticCount > 0) ListDiagnostics(as);
  }
  as.pass2.ListThisLine = false;
}

}  // namespace

namespace {

/// A directive's handler in pass 2, scanner past the blank after the mnemonic.
using Pass2Directive = void (*)(Pass2Context& as, DirectiveCode code);

// The code is stored beside the handler only so that InCodeOrder can compare each row with its
// index.
struct DirectiveHandlers {
  DirectiveCode code;
  Pass2Directive pass2;
};

void Origin(Pass2Context& as, DirectiveCode code) { OriginDirective(as, code); }

void Reserve(Pass2Context& as, DirectiveCode code) {
  ReserveDirective(as, code == DirectiveCode::kBES);
}

void Section(Pass2Context& as, DirectiveCode code) { SegmentDirective(as, code, CommonDirective); }

void ListOn(Pass2Context& as, DirectiveCode) {
  // LIST cannot override the N option: with that flag set the listing stays as it is.
  if (!as.module.OptionFlags[kOptN]) as.pass2.ListingOn = true;
  as.pass2.ListThisLine = false;
}

void ListOff(Pass2Context& as, DirectiveCode) {
  as.pass2.ListingOn = false;
  as.pass2.ListThisLine = false;
}

void Page(Pass2Context& as, DirectiveCode) {
  as.pass2.ListThisLine = false;
  as.listing.PageLineCount = 100;
}

void Def(Pass2Context& as, DirectiveCode) {
  NameListDirective(as, NameListCheck::kEntry);
  // This replaces the kLocation that DirectivePass2 sets in advance, as a list of names has no
  // location to show.
  as.pass2.LineKind = LineColumns::kBlank;
}

void Ref(Pass2Context& as, DirectiveCode) {
  NameListDirective(as, NameListCheck::kExternal);
  as.pass2.LineKind = LineColumns::kBlank;
}

using Code = DirectiveCode;

// Pass 2's handler of every directive, in code order (28 is no directive).
constexpr std::array<DirectiveHandlers, 30> kDirectiveTable = {{
    {Code::kAORG, Origin},
    {Code::kRORG, Origin},
    {Code::kDORG, Origin},
    {Code::kBSS, Reserve},
    {Code::kBES, Reserve},
    {Code::kEVEN, [](Pass2Context& as, Code) { EvenDirective(as); }},
    {Code::kPSEG, Section},
    {Code::kPEND, SectionEndDirective},
    {Code::kDSEG, Section},
    {Code::kDEND, SectionEndDirective},
    {Code::kCSEG, Section},
    {Code::kCEND, SectionEndDirective},
    {Code::kOPTION, [](Pass2Context& as, Code) { OptionDirective(as); }},
    {Code::kTITL, [](Pass2Context& as, Code) { TitleDirective(as); }},
    {Code::kIDT, [](Pass2Context& as, Code) { IdentDirective(as); }},
    {Code::kLIST, ListOn},
    {Code::kUNL, ListOff},
    {Code::kPAGE, Page},
    {Code::kEQU, [](Pass2Context& as, Code) { EquateDirective(as); }},
    {Code::kBYTE, DataDirective},
    {Code::kDATA, DataDirective},
    {Code::kTEXT, DataDirective},
    {Code::kDEF, Def},
    {Code::kREF, Ref},
    {Code::kSREF, Ref},
    {Code::kLOAD,
     [](Pass2Context& as, Code) { NameListDirective(as, NameListCheck::kSyntaxOnly); }},
    {Code::kEND, [](Pass2Context& as, Code) { EndDirective(as); }},
    {Code::kCOPY, [](Pass2Context& as, Code) { CopyDirective(as); }},
    {static_cast<Code>(28), nullptr},
    {Code::kMLIB, [](Pass2Context& as, Code) { MlibDirective(as); }},
}};

// Evaluated at compile time: a row that is moved, left out or put in the wrong place stops the
// build instead of sending a directive to another one's handler.
constexpr bool InCodeOrder() {
  for (std::size_t i = 0; i < kDirectiveTable.size(); ++i) {
    if (static_cast<std::size_t>(kDirectiveTable[i].code) != i) return false;
  }
  return true;
}
static_assert(InCodeOrder(), "the directive table is indexed by DirectiveCode");

// The index is not checked at run time, so the code must be below the table's 30 rows.
const DirectiveHandlers& HandlersOf(DirectiveCode code) {
  return kDirectiveTable[static_cast<std::size_t>(code)];
}

}  // namespace

void DirectivePass2(Pass2Context& as, const MnemonicEntry& row) {
  Scanner& scan = as.scan;
  NextToken(scan, as.diag);
  // The default for every directive; it is set before the handler runs, so that a handler can
  // choose another column layout.
  as.pass2.LineKind = LineColumns::kLocation;
  // The missing blank is only reported, and the handler still runs.
  if (scan.TokenKind != Token::kBlank) RecordDiagnostic(as.diag, DiagnosticCode::kBlankMissing);
  const DirectiveHandlers& directive = HandlersOf(row.code);
  const std::uint16_t start = as.loc.LocationCounter;
  // The count is taken before the handler, so that a change shows a damaged reference was met in
  // this very statement, which the size check then allows for.
  const unsigned damagedBefore = as.macros.ref.damagedReferences;
  // The test is for row 28, whose handler is null.
  if (directive.pass2) directive.pass2(as, row.code);
  if (OccupiesBytes(row.code)) {
    // A TEXT string longer than one statement holds is counted in full by pass 1.
    SizeLeeway leeway;
    if (row.code == DirectiveCode::kTEXT) leeway.cutAt = kTextLimit;
    leeway.fromDamagedReference = as.macros.ref.damagedReferences != damagedBefore;
    // The 16-bit difference stays right when the counter wraps: from >FFFE to >0002 it gives 4.
    CheckEmittedSize(as.sizeCheck, scan, row.name, as.host,
                     static_cast<std::uint16_t>(as.loc.LocationCounter - start), leeway);
  }
}

}  // namespace zarn
