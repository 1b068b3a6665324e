/*
 * Settles three file names from one stream of text: the command line first, then console replies
 * once that runs out. NextNameToken cuts a name off the front and reports what ended it, and
 * RunDialogue steers by that delimiter: take an extension, skip a file, fill in the rest or
 * prompt. The same loop handles typed replies, so one reply can name several files.
 */
#include "driver/dialogue.h"

#include <array>

namespace zarn {

namespace {

// Applies to the command line and to each reply; anything beyond it is cut off.
constexpr std::size_t kMaxInput = 255;

bool IsNameDelimiter(char c) { return c == ' ' || c == ',' || c == '.' || c == ';'; }

struct FileSpec {
  const char* prompt;
  std::string base;
  std::string extension;
};

}  // namespace

// The delimiter is consumed with the token: "prog.asm," gives PROG and '.', and leaves "asm,".
// Blank input gives an empty token and delimiter 0.
std::string NextNameToken(std::string& input, char& delimiter) {
  std::string token;
  std::size_t pos = input.find_first_not_of(' ');
  if (pos == std::string::npos) pos = input.size();
  while (pos < input.size() && !IsNameDelimiter(input[pos])) {
    char c = input[pos++];
    token.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (pos < input.size()) {
    delimiter = input[pos];
    input.erase(0, pos + 1);
  } else {
    delimiter = 0;
    input.clear();
  }
  return token;
}

FileNames RunDialogue(Host& host, const std::string& commandLine) {
  host.ConsoleWrite(kBanner);
  host.ConsoleWrite("\n\n");

  constexpr int kRecords = 3;
  std::array<FileSpec, kRecords> records = {{{"Source File", "NUL", "ASM"},
                                             {"Listing File", "NUL", "LST"},
                                             {"Object File", "NUL", "MPO"}}};
  std::string input = commandLine.substr(0, kMaxInput);
  int k = 0;            // the record being asked for
  int last = -1;        // the record that took the last name given, -1: none
  int refusedFor = -1;  // the record whose name was refused, until it gets one
  while (k < kRecords) {
    char delimiter = 0;
    std::string token = NextNameToken(input, delimiter);
    if (!token.empty()) {
      records[k].base = token;
      // This call also replaces `delimiter`, so the ';' in "prog.a51;" is still seen below.
      if (delimiter == '.') records[k].extension = NextNameToken(input, delimiter);
      last = k;
      ++k;
      // A semicolon gives the remaining files the same base but their own extensions: "prog;"
      // settles PROG.ASM, PROG.LST and PROG.MPO.
      if (delimiter == ';' && k < kRecords) {
        for (int i = k; i < kRecords; ++i) records[i].base = records[last].base;
        break;
      }
      continue;
    }
    if (delimiter == 0) {
      // The last name given is offered for the files after it; without one the record's own NUL
      // is.
      std::string offered = last >= 0 ? records[last].base : records[k].base;
      host.ConsoleWrite(records[k].prompt);
      host.ConsoleWrite(" [");
      host.ConsoleWrite(offered);
      host.ConsoleWrite(".");
      host.ConsoleWrite(records[k].extension);
      host.ConsoleWrite("]: ");
      std::string reply;
      // An ended console input is taken as an empty reply, so the dialogue never waits
      // on a closed input.
      if (!host.ConsoleReadLine(reply)) {
        // Accepting the default here would go on with a name nobody chose in place of the refused
        // one.
        if (refusedFor == k) {
          FileNames none;
          none.refused = true;
          return none;
        }
        reply.clear();
      }
      if (reply.size() > kMaxInput) reply.resize(kMaxInput);
      if (reply.empty()) {
        records[k].base = offered;
        ++k;
      } else {
        input = reply;
      }
    } else if (delimiter == ',') {
      // An empty place keeps the default: "prog,,out" gives PROG.ASM, NUL.LST and OUT.MPO.
      // Clearing `last` makes a later prompt offer NUL again.
      ++k;
      last = -1;
    } else {
      host.ConsoleWrite("invalid character encountered: ");
      host.ConsoleWrite(std::string_view(&delimiter, 1));
      host.ConsoleWrite("\n");
      // The rest of the text is dropped, so the next turn finds no input and prompts for the same
      // file.
      input.clear();
      refusedFor = k;
    }
  }

  FileNames names;
  names.nul = NulName::kNullDevice;  // the name grammar keeps NUL for the null device
  names.source = records[0].base + "." + records[0].extension;
  names.listing = records[1].base + "." + records[1].extension;
  names.object = records[2].base + "." + records[2].extension;
  return names;
}

}  // namespace zarn
