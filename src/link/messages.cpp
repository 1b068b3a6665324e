/*
 * Turns a message name and its arguments into the finished text the linker prints. A constant
 * table ties each name to a severity word and a pattern; the lookup walks that table, puts the
 * word's prefix in front and has objfmt::FillPattern put the arguments into the pattern. No state
 * is kept between calls, so a call's result depends on its arguments alone. The text carries
 * neither file, line nor program name: callers put those in front, as the object file reader does
 * with "name:line: ".
 */
#include "link/messages.h"

#include "objfmt/record_reader.h"

namespace zarn::link {

namespace {

// The severity decides only the prefix of the text. It does not stop the link or set an exit
// status; whoever asks for the text has to act on the failure.
enum class Word { kError, kFatal, kWarning, kNote };

// One row of the table. The pattern is a view, so it has to point at storage that lasts as long as
// the table does; the string literals used below last for the whole run.
struct MessageText {
  Message message;
  Word word;
  // The number and order of the `{}` marks are a contract with the callers, which pass plain lists
  // of strings. The compiler does not check that the two agree, so a changed pattern means going
  // through each call that uses its message.
  std::string_view pattern;
};

// Rows are found by their message and not by position, so their order is free, but a new
// enumerator needs a row here: leaving it out still compiles and shows up only when the message is
// asked for. If a message had two rows, the first would win. A pattern that is just "{}" passes on
// a text the caller already has, with the severity word added. kBadNumber and kMemBadNumber share
// their wording yet stay separate names, so a change to one pattern leaves the other as it was.
constexpr MessageText kTexts[] = {
    {Message::kUnknownOption, Word::kError, "unknown option '{}' (see zarnlink --help)"},
    {Message::kMissingArgument, Word::kError,
     "option '{}' needs an argument (see zarnlink --help)"},
    {Message::kNoArgumentAllowed, Word::kError,
     "option '{}' takes no argument (see zarnlink --help)"},
    {Message::kBadNumber, Word::kError, "bad number '{}' for {} (0xF000, 61440, 0170000 or >F000)"},
    {Message::kNumberTooLarge, Word::kError, "{} '{}' is above {}"},
    {Message::kBadRange, Word::kError, "bad range '{}' for --range: LO-HI with LO not above HI"},
    {Message::kBadFormat, Word::kError, "unknown output format '{}' (ihex, srec, bin or mpo)"},
    {Message::kBadSectionBase, Word::kError,
     "bad -T '{}' (program=ADDR, data=ADDR, common=ADDR or COMMON:NAME=ADDR)"},
    {Message::kCommonNameTooLong, Word::kError, "common name '{}' is longer than 6 characters"},
    {Message::kNoInput, Word::kError, "no input files (see zarnlink --help)"},
    {Message::kEmptyArgument, Word::kError, "option '{}' needs a non-empty argument"},
    {Message::kCannotOpen, Word::kFatal, "cannot open {}"},
    {Message::kCannotWrite, Word::kFatal, "cannot write {}"},
    {Message::kSameOutput, Word::kFatal, "{} {} and {} {} name the same file"},
    {Message::kOutputOverInput, Word::kFatal, "{} {} would overwrite the {} {}"},
    {Message::kEmptyFile, Word::kFatal, "{}: empty file, not an object module"},
    {Message::kEndsInsideModule, Word::kFatal,
     "file ends inside module {}: its ':' line is missing"},
    {Message::kMalformedLine, Word::kFatal, "{}"},
    {Message::kClockFault, Word::kFatal, "{}"},
    {Message::kDataSectionTwice, Word::kFatal, "second $DATA section in one module"},
    {Message::kSectionZeroNotData, Word::kFatal, "section number 0 is the $DATA section, not '{}'"},
    {Message::kCommonNumberTwice, Word::kFatal, "common number {} given twice"},
    {Message::kUnknownExternal, Word::kFatal,
     "external number {} not given by a REF or SREF record"},
    {Message::kUnknownCommon, Word::kFatal, "common number {} not given by a section record"},
    {Message::kCodeBeforeLoadAddress, Word::kFatal, "code record '{}' before any load address"},
    {Message::kSecondStartRecord, Word::kFatal, "second entry point record in module {}"},
    {Message::kDuplicate, Word::kError, "{} is defined more than once: by {}"},
    {Message::kUndefined, Word::kError, "undefined symbol {} (referred to by {})"},
    {Message::kOverlap, Word::kError, "{} written by both {} and {}"},
    {Message::kOverlapSelf, Word::kError, "{} written twice by {}"},
    {Message::kSectionOverflow, Word::kError, "{} at {} with {} bytes runs past 0xFFFF"},
    {Message::kCommonOverflow, Word::kError,
     "common {} at {} with {} bytes runs past 0xFFFF: its size comes from module {}"},
    {Message::kCodeOverflow, Word::kError, "code of module {} runs past 0xFFFF"},
    {Message::kTwoEntryPoints, Word::kError,
     "module {} gives an entry point, and so does {}: choose one with -e"},
    {Message::kEntryUndefined, Word::kError, "entry symbol {} is not defined"},
    {Message::kOutsideRange, Word::kError, "{} outside --range={}"},
    {Message::kLoadNameUndefined, Word::kWarning, "LOAD name {} is not defined by any module"},
    {Message::kCommonOptionUnused, Word::kWarning, "-T names common {}, which no module has"},
    {Message::kBinOnlyOption, Word::kWarning, "{} has effect only on bin output"},
    {Message::kTwoPlacings, Word::kError,
     "-T and -C cannot both be given: the memory description places every section"},
    {Message::kNeedsDescription, Word::kError, "{} needs a memory description (-C FILE)"},
    {Message::kBadMaxUsage, Word::kError,
     "bad --max-usage '{}' (REGION=PERCENT, PERCENT from 0 to 100)"},
    {Message::kMaxUsageRegion, Word::kError, "--max-usage={} names no region of {}"},
    {Message::kMemUnknownStatement, Word::kError,
     "unknown statement '{}' (memory, place or checksum)"},
    {Message::kMemUnknownOption, Word::kError, "unknown option '{}' of {}"},
    {Message::kMemOptionTwice, Word::kError, "option '{}' given twice"},
    {Message::kMemMissingValue, Word::kError, "option '{}' needs a value after '='"},
    {Message::kMemBadNumber, Word::kError,
     "bad number '{}' for {} (0xF000, 61440, 0170000 or >F000)"},
    {Message::kMemNumberTooLarge, Word::kError, "{} '{}' is above {}"},
    {Message::kMemMissingWord, Word::kError, "{} needs {}"},
    {Message::kMemBadRegionName, Word::kError,
     "bad region name '{}' (a letter, then letters, digits or _)"},
    {Message::kMemRegionTwice, Word::kError, "region {} is described twice (first at line {})"},
    {Message::kMemRegionNeeds, Word::kError, "region {} needs {}"},
    {Message::kMemEmptyRegion, Word::kError, "region {} has size 0"},
    {Message::kMemPastTop, Word::kError, "region {} from {} with {} bytes runs past 0xFFFF"},
    {Message::kMemRegionsOverlap, Word::kError, "region {} ({}) overlaps region {} ({})"},
    {Message::kMemBadFormat, Word::kError, "unknown image format '{}' (bin, ihex or srec)"},
    {Message::kMemFormatWithoutFile, Word::kError, "format= of region {} without file="},
    {Message::kMemReservedFile, Word::kError, "reserved region {} takes no file="},
    {Message::kMemFileTwice, Word::kError, "regions {} and {} both write {}"},
    {Message::kMemBadSection, Word::kError,
     "unknown section '{}' (program, data, common or COMMON:NAME)"},
    {Message::kMemUnknownRegion, Word::kError, "unknown region '{}'"},
    {Message::kMemReservedPlace, Word::kError, "reserved region {} takes no section"},
    {Message::kMemPlacedTwice, Word::kError, "{} placed twice (first at line {})"},
    {Message::kMemBadAlign, Word::kError, "align={} is not a power of two from 1 to 0x8000"},
    {Message::kMemBadDefine, Word::kError, "define= needs three symbols LOAD,RUN,SIZE, not '{}'"},
    {Message::kMemBadSymbol, Word::kError,
     "bad symbol name '{}' (a letter, then letters or digits, at most 6)"},
    {Message::kMemSymbolTwice, Word::kError, "symbol {} given twice (first at line {})"},
    {Message::kMemBadAlgorithm, Word::kError,
     "unknown checksum '{}' (sum8, sum16, crc16 or crc32)"},
    {Message::kMemBadRange, Word::kError, "bad range '{}': LO-HI with LO not above HI"},
    {Message::kMemChecksumTwice, Word::kError, "checksum {} given twice (first at line {})"},
    {Message::kMemReservedChecksum, Word::kError, "checksum over reserved region {}"},
    {Message::kMemExtraWord, Word::kError, "unexpected '{}' in a {} statement"},
    {Message::kMemNotPlaced, Word::kError, "no place statement for the {} sections of {}"},
    {Message::kMemCommonNotPlaced, Word::kError, "no place statement for common {}"},
    {Message::kBadReport, Word::kFatal, "{}: not a size report ({})"},
    {Message::kRegionOverflow, Word::kError, "region {} ({}-{}, {}) overflowed by {}"},
    {Message::kNoteFirstPastEnd, Word::kNote, "first past the end: {}"},
    {Message::kNotePlaced, Word::kNote, "placed in {}: {}"},
    {Message::kSectionIntoRegion, Word::kError, "{}, placed in {}, runs into region {} ({}-{})"},
    {Message::kAbsoluteReserved, Word::kError,
     "absolute code of {} at {} lies in reserved region {}"},
    {Message::kAbsoluteOutside, Word::kError,
     "absolute code of {} at {} lies outside every region"},
    {Message::kDefineDuplicate, Word::kError,
     "{} is defined more than once: by the memory description and by {}"},
    {Message::kChecksumUndefined, Word::kError, "checksum symbol {} is not defined"},
    {Message::kChecksumNoRoom, Word::kError,
     "checksum symbol {} at {} has no {} bytes reserved by {} (DATA 0 or BYTE 0)"},
    {Message::kMaxUsageExceeded, Word::kError,
     "region {} is {}% full ({} of {} bytes), above --max-usage={}"},
    {Message::kMemCommonUnused, Word::kWarning, "place names common {}, which no module has"},
};

// Each prefix brings its own colon and blank, so the pattern can follow directly; a pattern
// starting with a blank would print two.
std::string_view WordText(Word word) {
  switch (word) {
    case Word::kFatal:
      return "fatal error: ";
    case Word::kWarning:
      return "warning: ";
    case Word::kNote:
      return "note: ";
    case Word::kError:
      // Leaves the switch for the return below it, which also gives the function a result on the
      // path after the switch. With every Word listed and no default, a compiler that warns about
      // unhandled enumerators can point here when a new severity is added.
      break;
  }
  return "error: ";
}

}  // namespace

// Works by linear search, which is cheap enough for a table of this size and for text needed only
// when something is reported. With kBadNumber and the arguments "12x" and "-e" the result is
// "error: bad number '12x' for -e (0xF000, 61440, 0170000 or >F000)". The arguments are views, so
// callers may pass temporaries such as Trimmed(name): these live until the full expression ends,
// and the returned string owns its characters.
std::string Text(Message message, std::initializer_list<std::string_view> args) {
  for (const MessageText& text : kTexts) {
    if (text.message == message) {
      // The prefix is made into a std::string first because a string_view has no operator+ to join
      // it with the filled pattern. Only the pattern goes through FillPattern; the severity word
      // is never searched for marks.
      return std::string(WordText(text.word)) + objfmt::FillPattern(text.pattern, args);
    }
  }
  // Reached only for a message with no row in the table. Returning a visible text instead of an
  // empty one keeps the failure from being reported as a blank line, and the arguments are dropped
  // because there is no pattern to put them in.
  return "error: internal error: message without text";
}

}  // namespace zarn::link
