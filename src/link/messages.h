// Every message of the linker by name, with its word and text in one table: a usage
// error and a link error say "error:", a cause of status 2 other than usage (a file
// that cannot be read or written, a malformed module) "fatal error:", a warning
// "warning:".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zarn::link {

enum class Message {
  // Usage (status 2).
  kUnknownOption,
  kMissingArgument,
  kNoArgumentAllowed,
  kBadNumber,
  kNumberTooLarge,
  kBadRange,
  kBadFormat,
  kBadSectionBase,
  kCommonNameTooLong,
  kNoInput,
  kEmptyArgument,
  // Files (status 2).
  kCannotOpen,
  kCannotWrite,
  kSameOutput,
  kOutputOverInput,
  kEmptyFile,
  kEndsInsideModule,
  kMalformedLine,
  kClockFault,
  // Module structure (status 2).
  kDataSectionTwice,
  kSectionZeroNotData,
  kCommonNumberTwice,
  kUnknownExternal,
  kUnknownCommon,
  kCodeBeforeLoadAddress,
  kSecondStartRecord,
  // Link errors (status 1).
  kDuplicate,
  kUndefined,
  kOverlap,
  kOverlapSelf,
  kSectionOverflow,
  kCommonOverflow,
  kCodeOverflow,
  kTwoEntryPoints,
  kEntryUndefined,
  kOutsideRange,
  // Warnings.
  kLoadNameUndefined,
  kCommonOptionUnused,
  kBinOnlyOption,
  // Memory descriptions: usage and the description itself (status 2).
  kTwoPlacings,
  kNeedsDescription,
  kBadMaxUsage,
  kMaxUsageRegion,
  kMemUnknownStatement,
  kMemUnknownOption,
  kMemOptionTwice,
  kMemMissingValue,
  kMemBadNumber,
  kMemNumberTooLarge,
  kMemMissingWord,
  kMemBadRegionName,
  kMemRegionTwice,
  kMemRegionNeeds,
  kMemEmptyRegion,
  kMemPastTop,
  kMemRegionsOverlap,
  kMemBadFormat,
  kMemFormatWithoutFile,
  kMemReservedFile,
  kMemFileTwice,
  kMemBadSection,
  kMemUnknownRegion,
  kMemReservedPlace,
  kMemPlacedTwice,
  kMemBadAlign,
  kMemBadDefine,
  kMemBadSymbol,
  kMemSymbolTwice,
  kMemBadAlgorithm,
  kMemBadRange,
  kMemChecksumTwice,
  kMemReservedChecksum,
  kMemExtraWord,
  kMemNotPlaced,
  kMemCommonNotPlaced,
  kBadReport,
  // Memory descriptions: link errors (status 1) and their notes.
  kRegionOverflow,
  kNoteFirstPastEnd,
  kNotePlaced,
  kSectionIntoRegion,
  kAbsoluteReserved,
  kAbsoluteOutside,
  kDefineDuplicate,
  kChecksumUndefined,
  kChecksumNoRoom,
  kMaxUsageExceeded,
  // Memory descriptions: warnings.
  kMemCommonUnused,
};

/// The word of `message` and its text with each `{}` filled from `args` in order:
/// "error: TEXT", "fatal error: TEXT" or "warning: TEXT".
std::string Text(Message message, std::initializer_list<std::string_view> args = {});

}  // namespace zarn::link
