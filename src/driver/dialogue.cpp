/*
 * Settles the three file names in one loop that takes tokens from the command line and, whenever
 * that text runs out, prompts and goes on with the reply. The delimiter that ended each token
 * decides the next step: accept, skip, fill in the rest, or refuse.
 */
#include "driver/dialogue.h"

#include <array>

namespace zarn {

namespace {

constexpr std::size_t kMaxInput = 255;

bool IsNameDelimiter(char c) { return c == ' ' || c == ',' || c == '.' || c == ';'; }

struct FileSpec {
  const char* prompt;
  std::string base;
  std::string extension;
};

}  // namespace

std::string NextNameToken(std::string& input, char& delimiter) {
  std::string token;
  std::size_t pos = input.find_first_not_of(' ');
  if (pos == std::string::npos) pos = input.size();
  while (pos < input.size() && !IsNameDelimiter(input[pos])) {
    char c = input[pos++];
    token.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // The delimiter is consumed with the token, so in "T,,OBJ" the second call starts at the second
  // comma and returns an empty token.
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
  host.consoleWrite(kBanner);
  host.consoleWrite("\n\n");

  std::array<FileSpec, 4> records = {{{"", "", ""},
                                      {"Source File", "NUL", "ASM"},
                                      {"Listing File", "NUL", "LST"},
                                      {"Object File", "NUL", "MPO"}}};
  std::string input = commandLine.substr(0, kMaxInput);
  int k = 1;
  int last = 0;
  int refusedFor = 0;  // the record whose name was refused, until it gets one
  while (k <= 3) {
    char delimiter = 0;
    std::string token = NextNameToken(input, delimiter);
    if (!token.empty()) {
      records[k].base = token;
      // This second call overwrites the delimiter, so the test for ';' below also works for
      // "PROG.ASM;".
      if (delimiter == '.') records[k].extension = NextNameToken(input, delimiter);
      last = k;
      ++k;
      // Only bases are copied: "PROG.SRC;" gives PROG.SRC, PROG.LST and PROG.MPO.
      if (delimiter == ';' && k <= 3) {
        for (int i = k; i <= 3; ++i) records[i].base = records[last].base;
        break;
      }
      continue;
    }
    if (delimiter == 0) {
      // The prompt offers the last typed base, or NUL when none was typed or a comma has just
      // skipped a file.
      std::string offered = last != 0 ? records[last].base : records[k].base;
      host.consoleWrite(records[k].prompt);
      host.consoleWrite(" [");
      host.consoleWrite(offered);
      host.consoleWrite(".");
      host.consoleWrite(records[k].extension);
      host.consoleWrite("]: ");
      std::string reply;
      // An ended console input is taken as an empty reply, so the dialogue never waits
      // on a closed input.
      if (!host.consoleReadLine(reply)) {
        // Taking the default here would assemble under a name the user never chose.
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
      ++k;
      last = 0;
    } else {
      host.consoleWrite("invalid character encountered: ");
      host.consoleWrite(std::string_view(&delimiter, 1));
      host.consoleWrite("\n");
      // The rest of the text is dropped, so the next pass prompts for the same file.
      input.clear();
      refusedFor = k;
    }
  }

  FileNames names;
  names.nul = NulName::kNullDevice;  // the name grammar keeps NUL for the null device
  names.source = records[1].base + "." + records[1].extension;
  names.listing = records[2].base + "." + records[2].extension;
  names.object = records[3].base + "." + records[3].extension;
  return names;
}

}  // namespace zarn
