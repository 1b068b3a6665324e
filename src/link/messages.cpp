#include "link/messages.h"

#include "objfmt/record_reader.h"

namespace zarn::link {

namespace {

enum class Word { kError, kFatal, kWarning };

struct MessageText {
  Message message;
  Word word;
  std::string_view pattern;
};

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
    {Message::kCannotOpen, Word::kFatal, "cannot open {}"},
    {Message::kCannotWrite, Word::kFatal, "cannot write {}"},
    {Message::kSameOutput, Word::kFatal, "{} {} and {} {} name the same file"},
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
};

std::string_view WordText(Word word) {
  switch (word) {
    case Word::kFatal:
      return "fatal error: ";
    case Word::kWarning:
      return "warning: ";
    case Word::kError:
      break;
  }
  return "error: ";
}

}  // namespace

std::string Text(Message message, std::initializer_list<std::string_view> args) {
  for (const MessageText& text : kTexts) {
    if (text.message == message) {
      return std::string(WordText(text.word)) + objfmt::FillPattern(text.pattern, args);
    }
  }
  return "error: internal error: message without text";
}

}  // namespace zarn::link
