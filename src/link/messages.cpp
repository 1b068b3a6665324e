#include "link/messages.h"

#include "objfmt/record_reader.h"

namespace zarn::link {

namespace {

struct MessageText {
  Message message;
  std::string_view pattern;
};

constexpr MessageText kTexts[] = {
    {Message::kUnknownOption, "unknown option '{}' (see zarnlink --help)"},
    {Message::kMissingArgument, "option '{}' needs an argument"},
    {Message::kNoArgumentAllowed, "option '{}' takes no argument"},
    {Message::kBadNumber, "bad number '{}' for {} (0xF000, 61440, 0170000 or >F000)"},
    {Message::kNumberTooLarge, "{} '{}' is above {}"},
    {Message::kBadRange, "bad range '{}' for --range: LO-HI with LO not above HI"},
    {Message::kBadFormat, "unknown output format '{}' (ihex, srec, bin or mpo)"},
    {Message::kBadSectionBase,
     "bad -T '{}' (program=ADDR, data=ADDR, common=ADDR or COMMON:NAME=ADDR)"},
    {Message::kCommonNameTooLong, "common name '{}' is longer than 6 characters"},
    {Message::kNoInput, "no input files (see zarnlink --help)"},
    {Message::kCannotOpen, "cannot open {}"},
    {Message::kCannotWrite, "cannot write {}"},
    {Message::kSameOutput, "{} {} and {} {} name the same file"},
    {Message::kEmptyFile, "{}: empty file, not an object module"},
    {Message::kEndsInsideModule, "file ends inside module {}: its ':' line is missing"},
    {Message::kDataSectionTwice, "second $DATA section in one module"},
    {Message::kSectionZeroNotData, "section number 0 is the $DATA section, not '{}'"},
    {Message::kCommonNumberTwice, "common number {} given twice"},
    {Message::kUnknownExternal, "external number {} not given by a REF or SREF record"},
    {Message::kUnknownCommon, "common number {} not given by a section record"},
    {Message::kCodeBeforeLoadAddress, "code record '{}' before any load address"},
    {Message::kSecondStartRecord, "second entry point record in module {}"},
    {Message::kDuplicate, "{} is defined more than once: by {}"},
    {Message::kUndefined, "undefined symbol {} (referred to by {})"},
    {Message::kOverlap, "{} written by both {} and {}"},
    {Message::kOverlapSelf, "{} written twice by {}"},
    {Message::kSectionOverflow, "{} at {} with {} bytes runs past 0xFFFF"},
    {Message::kCodeOverflow, "code of module {} runs past 0xFFFF"},
    {Message::kTwoEntryPoints,
     "module {} gives an entry point, and so does {}: choose one with -e"},
    {Message::kEntryUndefined, "entry symbol {} is not defined"},
    {Message::kOutsideRange, "{} outside --range={}"},
    {Message::kLoadNameUndefined, "warning: LOAD name {} is not defined by any module"},
    {Message::kCommonOptionUnused, "warning: -T names common {}, which no module has"},
    {Message::kBinOnlyOption, "warning: {} has effect only on bin output"},
    {Message::kTwoPlacings,
     "-T and -C cannot both be given: the memory description places every section"},
    {Message::kNeedsDescription, "{} needs a memory description (-C FILE)"},
    {Message::kBadMaxUsage, "bad --max-usage '{}' (REGION=PERCENT, PERCENT from 0 to 100)"},
    {Message::kMaxUsageRegion, "--max-usage={} names no region of {}"},
    {Message::kMemUnknownStatement, "error: unknown statement '{}' (memory, place or checksum)"},
    {Message::kMemUnknownOption, "error: unknown option '{}' of {}"},
    {Message::kMemOptionTwice, "error: option '{}' given twice"},
    {Message::kMemMissingValue, "error: option '{}' needs a value after '='"},
    {Message::kMemBadNumber, "error: bad number '{}' for {} (0xF000, 61440, 0170000 or >F000)"},
    {Message::kMemNumberTooLarge, "error: {} '{}' is above {}"},
    {Message::kMemMissingWord, "error: {} needs {}"},
    {Message::kMemBadRegionName,
     "error: bad region name '{}' (a letter, then letters, digits or _)"},
    {Message::kMemRegionTwice, "error: region {} is described twice (first at line {})"},
    {Message::kMemRegionNeeds, "error: region {} needs {}"},
    {Message::kMemEmptyRegion, "error: region {} has size 0"},
    {Message::kMemPastTop, "error: region {} from {} with {} bytes runs past 0xFFFF"},
    {Message::kMemRegionsOverlap, "error: region {} ({}) overlaps region {} ({})"},
    {Message::kMemBadFormat, "error: unknown image format '{}' (bin, ihex or srec)"},
    {Message::kMemFormatWithoutFile, "error: format= of region {} without file="},
    {Message::kMemReservedFile, "error: reserved region {} takes no file="},
    {Message::kMemFileTwice, "error: regions {} and {} both write {}"},
    {Message::kMemBadSection, "error: unknown section '{}' (program, data, common or COMMON:NAME)"},
    {Message::kMemUnknownRegion, "error: unknown region '{}'"},
    {Message::kMemReservedPlace, "error: reserved region {} takes no section"},
    {Message::kMemPlacedTwice, "error: {} placed twice (first at line {})"},
    {Message::kMemBadAlign, "error: align={} is not a power of two from 1 to 0x8000"},
    {Message::kMemBadDefine, "error: define= needs three symbols LOAD,RUN,SIZE, not '{}'"},
    {Message::kMemBadSymbol,
     "error: bad symbol name '{}' (a letter, then letters or digits, at most 6)"},
    {Message::kMemSymbolTwice, "error: symbol {} given twice (first at line {})"},
    {Message::kMemBadAlgorithm, "error: unknown checksum '{}' (sum8, sum16, crc16 or crc32)"},
    {Message::kMemBadRange, "error: bad range '{}': LO-HI with LO not above HI"},
    {Message::kMemChecksumTwice, "error: checksum {} given twice (first at line {})"},
    {Message::kMemReservedChecksum, "error: checksum over reserved region {}"},
    {Message::kMemExtraWord, "error: unexpected '{}' in a {} statement"},
    {Message::kMemNotPlaced, "error: no place statement for the {} sections of {}"},
    {Message::kMemCommonNotPlaced, "error: no place statement for common {}"},
    {Message::kBadReport, "{}: not a size report ({})"},
    {Message::kRegionOverflow, "error: region {} ({}-{}, {}) overflowed by {}"},
    {Message::kNoteFirstPastEnd, "note: first past the end: {}"},
    {Message::kNotePlaced, "note: placed in {}: {}"},
    {Message::kSectionIntoRegion, "error: {}, placed in {}, runs into region {} ({}-{})"},
    {Message::kAbsoluteReserved, "error: absolute code of {} at {} lies in reserved region {}"},
    {Message::kAbsoluteOutside, "error: absolute code of {} at {} lies outside every region"},
    {Message::kDefineDuplicate,
     "error: {} is defined more than once: by the memory description and by {}"},
    {Message::kChecksumUndefined, "error: checksum symbol {} is not defined"},
    {Message::kChecksumNoRoom,
     "error: checksum symbol {} at {} has no {} bytes reserved by {} (DATA 0 or BYTE 0)"},
    {Message::kMaxUsageExceeded,
     "error: region {} is {}% full ({} of {} bytes), above --max-usage={}"},
    {Message::kMemCommonUnused, "warning: place names common {}, which no module has"},
};

}  // namespace

std::string Text(Message message, std::initializer_list<std::string_view> args) {
  for (const MessageText& text : kTexts) {
    if (text.message == message) return objfmt::FillPattern(text.pattern, args);
  }
  return "internal error: message without text";
}

}  // namespace zarn::link
