// The diagnostic message texts, each blank-padded to 32 characters.
#include "tables/messages.h"

#include <array>
#include <string_view>

namespace zarn {

namespace {

constexpr std::array<std::string_view, kMessageCount> kTexts = {
    "WARNING - 'CEND' ASSUMED",         // 0
    "WARNING - 'DEND' ASSUMED",         // 1
    "WARNING - 'DSEG' ASSUMED",         // 2
    "WARNING - SYMBOL TRUNCATED",       // 3
    "WARNING - STRING TRUNCATED",       // 4
    "WARNING - TRAILING OPERAND(S)",    // 5
    "WARNING - 'PEND' ASSUMED",         // 6
    "WARNING - BYTE VALUE TRUNCATED",   // 7
    "WARNING - VALUE TRUNCATED",        // 8
    "WARNING - NULL STRING DEFINED",    // 9
    "**LAST WARNING",                   // 10
    "ABSOLUTE VALUE REQUIRED",          // 11
    "DISPLACEMENT TOO BIG",             // 12
    "INVALID EXPRESSION",               // 13
    "EXPRESSION OUT OF BOUNDS",         // 14
    "DUPLICATE DEFINITION",             // 15
    "INVALID RELOCATION TYPE",          // 16
    "INVALID OPCODE",                   // 17
    "INVALID OPTION",                   // 18
    "INVALID REGISTER VALUE",           // 19
    "INVALID SYMBOL",                   // 20
    "VALUE TRUNCATED",                  // 21
    "SYMBOL USED IN BOTH REF AND DEF",  // 22
    "COPY FILE OPEN ERROR",             // 23
    "EXPRESSION SYNTAX ERROR",          // 24
    "INVALID ABSOLUTE CODE DIRECTIVE",  // 25
    "LABEL REQUIRED",                   // 26
    "BLANK MISSING",                    // 27
    "COMMA MISSING",                    // 28
    "COPY FILENAME MISSING",            // 29
    "INDIRECT (*) MISSING",             // 30
    "SYMBOL REQUIRED",                  // 31
    "OPERAND MISSING",                  // 32
    "REGISTER REQUIRED",                // 33
    "OPEN QUOTE MISSING",               // 34
    "CLOSE QUOTE MISSING",              // 35
    "CLOSE PARENTHESIS MISSING",        // 36
    "STRING REQUIRED",                  // 37
    "STRING EXCEEDS LEGAL LIMITS",      // 38
    "PASS1/PASS2 OPERAND CONFLICT",     // 39
    "SYNTAX ERROR",                     // 40
    "UNDEFINED SYMBOL",                 // 41
    "DIVIDE BY ZERO",                   // 42
    "ILLEGAL SHIFT COUNT",              // 43
    "CANNOT INDEX BY REGISTER ZERO",    // 44
    "MACRO LINE TOO LONG",              // 45
    "LONG MACRO VARIABLE QUALIFIER",    // 46
    "TOO MANY MACRO VARIABLES",         // 47
    "INVALID MACRO QUALIFIER",          // 48
    "VARIABLE ALREADY DEFINED",         // 49
    "LABEL NOT DEFINED",                // 50
    "NO LABEL SPECIFIED",               // 51
    "$IF LEVEL EXCEEDED",               // 52
    "$ENDIF/$ELSE WITHOUT $IF",         // 53
    "MACRO PROGRAM ERROR 1",            // 54
    "MACRO PROGRAM ERROR 2",            // 55
    "MACRO PROGRAM ERROR 3",            // 56
    "MACRO PROGRAM ERROR 4",            // 57
    "MACRO PROGRAM ERROR 5",            // 58
    "MACRO PROGRAM ERROR 6",            // 59
    "LIBRARY MACRO NOT DEFINED",        // 60: a library file that is not a macro definition
    "LIBRARY MACRO $END MISSING",       // 61: a library definition without its end
    "INVALID LIBRARY PATH",             // 62: a rejected MLIB path
};

using PaddedText = std::array<char, kMessageWidth>;

constexpr std::array<PaddedText, kMessageCount> Pad() {
  std::array<PaddedText, kMessageCount> table{};
  for (int i = 0; i < kMessageCount; ++i) {
    for (int j = 0; j < kMessageWidth; ++j) {
      table[i][j] = j < static_cast<int>(kTexts[i].size()) ? kTexts[i][j] : ' ';
    }
  }
  return table;
}

constexpr bool TextsFit() {
  for (std::string_view t : kTexts) {
    if (t.empty() || t.size() > kMessageWidth || t.front() == ' ') return false;
  }
  return true;
}

static_assert(TextsFit(), "every message is 1 to 32 characters and starts with a non-blank");

constexpr std::array<PaddedText, kMessageCount> kPadded = Pad();

constexpr PaddedText kBlankText = [] {
  PaddedText t{};
  for (char& c : t) c = ' ';
  return t;
}();

}  // namespace

std::string_view MessageText(DiagnosticCode code) {
  const PaddedText& t = code < kMessageCount ? kPadded[code] : kBlankText;
  return std::string_view(t.data(), t.size());
}

}  // namespace zarn
