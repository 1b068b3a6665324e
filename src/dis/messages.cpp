/*
 * Keeps the wording of the disassembler's messages in one table and builds the finished text on
 * request. Callers name a Message and pass the values; Text finds the pattern and leaves the
 * filling of the `{}` places to the object format library's FillPattern.
 */
#include "dis/messages.h"

#include "objfmt/record_reader.h"

namespace zarn::dis {

namespace {

struct MessageText {
  Message message;
  std::string_view pattern;
};

// Rows are found by their key, so their order is free, but the number and order of `{}` must match
// what the callers pass: kNameTwice takes the name, then the two addresses. Prefixes such as
// "warning:" belong to the pattern, because the caller that prints it adds only the program name.
constexpr MessageText kTexts[] = {
    {Message::kUnknownOption, "unknown option '{}' (see zarndis --help)"},
    {Message::kMissingArgument, "option '{}' needs an argument"},
    {Message::kNoArgumentAllowed, "option '{}' takes no argument"},
    {Message::kBadAddress, "bad address '{}' for {} (0xF000, 61440, 0170000, >F000 or $F000)"},
    {Message::kBadFormat, "unknown input format '{}' (ihex, srec, bin or mpo)"},
    {Message::kNoInput, "no input file (see zarndis --help)"},
    {Message::kTwoInputs, "more than one input file: {} and {}"},
    {Message::kSameFile, "{} {} and {} {} name the same file"},
    {Message::kCannotOpen, "cannot open {}"},
    {Message::kCannotWrite, "cannot write {}"},
    {Message::kHexRecord, "not an Intel HEX record: {}"},
    {Message::kHexChecksum, "checksum {} of the record should be {}"},
    {Message::kHexType, "record type {} is not handled (00, 01, 02, 03, 04 or 05)"},
    {Message::kSRecord, "not an S-record: {}"},
    {Message::kSRecordChecksum, "checksum {} of the S-record should be {}"},
    {Message::kAbove64K, "bytes at {} lie above 0xFFFF"},
    {Message::kByteTwice, "byte {} given twice with different values"},
    {Message::kNoBytes, "{}: the image holds no byte"},
    {Message::kNotAbsolute, "{}: not an absolute module: {}"},
    {Message::kInfoStatement,
     "unknown statement '{}' (code, bytes, words, text, label, entry, comment)"},
    {Message::kInfoOperands, "'{}' takes {}"},
    {Message::kInfoAddress, "bad address '{}' (0xF000, 61440, 0170000, >F000 or $F000)"},
    {Message::kInfoRange, "bad range '{}': LO-HI with LO not above HI"},
    {Message::kBadName,
     "'{}' is not a symbol name (a letter, $ or ;, then letters and digits, at most 6, not "
     "a register)"},
    {Message::kNameTwice, "{} is given twice, at {} and at {}"},
    {Message::kSymbolLine, "not a symbol line NAME = $XXXX: {}"},
    {Message::kEntryOutside, "warning: entry point {} lies outside the image"},
    {Message::kBaseIgnored, "warning: --base has effect only on bin input"},
    {Message::kNoConvergence,
     "internal fault: the output does not reassemble to the input ({}); nothing written"},
    {Message::kReassemblyFailed,
     "internal fault: the output could not be reassembled ({}); nothing written"},
};

}  // namespace

// Returns an owned string, so arguments may be temporaries such as the result of Hex(at, 4). A
// Message without a row gets the fixed text at the end, which makes a forgotten entry visible in
// the output.
std::string Text(Message message, std::initializer_list<std::string_view> args) {
  for (const MessageText& text : kTexts) {
    if (text.message == message) return objfmt::FillPattern(text.pattern, args);
  }
  return "internal error: message without text";
}

}  // namespace zarn::dis
