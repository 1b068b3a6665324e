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
    {Message::kEmptyArgument, "option '{}' needs a non-empty argument"},
    {Message::kCannotOpen, "cannot open {}"},
    {Message::kCannotWrite, "cannot write {}"},
    {Message::kSameOutput, "{} {} and {} {} name the same file"},
    {Message::kOutputOverInput, "{} {} would overwrite the {} {}"},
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
};

}  // namespace

std::string Text(Message message, std::initializer_list<std::string_view> args) {
  for (const MessageText& text : kTexts) {
    if (text.message == message) return objfmt::FillPattern(text.pattern, args);
  }
  return "internal error: message without text";
}

}  // namespace zarn::link
