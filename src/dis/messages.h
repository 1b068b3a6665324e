// Every message of the disassembler by name, with its text in one table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zarn::dis {

enum class Message {
  // Usage (status 2).
  kUnknownOption,
  kMissingArgument,
  kNoArgumentAllowed,
  kBadAddress,
  kBadFormat,
  kNoInput,
  kTwoInputs,
  kSameFile,
  // Files (status 2).
  kCannotOpen,
  kCannotWrite,
  // Image formats (status 2).
  kHexRecord,
  kHexChecksum,
  kHexType,
  kSRecord,
  kSRecordChecksum,
  kAbove64K,
  kByteTwice,
  kNoBytes,
  kNotAbsolute,
  // Info and symbol files (status 2).
  kInfoStatement,
  kInfoOperands,
  kInfoAddress,
  kInfoRange,
  kBadName,
  kNameTwice,
  kSymbolLine,
  // Warnings.
  kEntryOutside,
  kBaseIgnored,
  // The round trip (status 3).
  kNoConvergence,
  kReassemblyFailed,
};

/// The text of `message` with each `{}` filled from `args` in order.
std::string Text(Message message, std::initializer_list<std::string_view> args = {});

}  // namespace zarn::dis
