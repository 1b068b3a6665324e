// The start-up dialogue: name tokens, the three names settled from the command line
// and the replies, and exactly what the console shows on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "host/memory_host.h"

namespace zarn {
namespace {

// Checks how a command line and console replies settle the source, listing and object names, using
// an in-memory host. NextNameToken is tested first on its own, since it cuts one upper-cased token
// and its delimiter off the front of the text. The remaining tests run RunDialogue, mostly through
// tables given to RunCases, which queues the replies and compares the names and the exact console
// text. A name without an extension gets ASM, LST or MPO by its role, and a semicolon after a name
// settles the files that remain without prompting.
const std::string kBannerLines = std::string(kBanner) + "\n\n";
const std::string kSourcePrompt = "Source File [NUL.ASM]: ";

// A point ends a token just as a comma, semicolon or blank does, so "PROG.SRC;" yields PROG with
// '.' and leaves "SRC;" for a further call. Delimiter 0 means that the text ran out.
TEST(NextNameToken, TakesOneTokenAndItsDelimiter) {
  struct Case {
    std::string input;
    std::string token;
    char delimiter;
    std::string rest;
  };
  const Case cases[] = {
      {"PROG;", "PROG", ';', ""},
      {"prog,list;", "PROG", ',', "list;"},
      {"   abc xyz", "ABC", ' ', "xyz"},
      {"PROG.SRC;", "PROG", '.', "SRC;"},
      {",OBJ", "", ',', "OBJ"},
      {"  ,OBJ", "", ',', "OBJ"},
      {".X", "", '.', "X"},
      {";", "", ';', ""},
      {"", "", 0, ""},
      {"    ", "", 0, ""},
      {"LAST", "LAST", 0, ""},
      {"a:b\\c-d~z", "A:B\\C-D~Z", 0, ""},
      {"\tTAB", "\tTAB", 0, ""},  // only blanks are skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    std::string input = c.input;
    // Starting from a character that no case expects shows that the delimiter is also written when
    // the text runs out.
    char delimiter = 'x';
    EXPECT_EQ(NextNameToken(input, delimiter), c.token);
    EXPECT_EQ(delimiter, c.delimiter);
    EXPECT_EQ(input, c.rest);
  }
}

struct DialogueCase {
  std::string name;
  std::string commandLine;
  std::vector<std::string> replies;
  // Rows that list only three names leave refused at its default; a fourth value of true marks a
  // dialogue that ended without names.
  FileNames expected;
  std::string console;  // after the banner and its empty line
};

void RunCases(const std::vector<DialogueCase>& cases) {
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case keeps console text and unread replies from carrying over into the
    // next.
    MemoryHost host;
    host.consoleInput.assign(c.replies.begin(), c.replies.end());
    FileNames names = RunDialogue(host, c.commandLine);
    EXPECT_EQ(names.source, c.expected.source);
    EXPECT_EQ(names.listing, c.expected.listing);
    EXPECT_EQ(names.object, c.expected.object);
    EXPECT_EQ(names.refused, c.expected.refused);
    EXPECT_EQ(names.nul, NulName::kNullDevice);  // the name grammar keeps NUL as the device
    EXPECT_EQ(host.console, kBannerLines + c.console);
    EXPECT_TRUE(host.consoleInput.empty()) << "replies left unread";
  }
}

// An empty entry between commas means NUL, not the default: "PROG,,OBJ" gives NUL.LST. "PROG ,
// LIST" does the same because the blank already ends PROG, so the comma that follows closes an
// empty listing entry and LIST becomes the object. In "prog,list;" the object takes its name from
// the listing, the latest name given, and not from the source.
TEST(Dialogue, ExampleTableOnTheCommandLine) {
  RunCases({
      {"PROG;", "PROG;", {}, {"PROG.ASM", "PROG.LST", "PROG.MPO"}, ""},
      {"prog,list;", "prog,list;", {}, {"PROG.ASM", "LIST.LST", "LIST.MPO"}, ""},
      {"PROG,,OBJ", "PROG,,OBJ", {}, {"PROG.ASM", "NUL.LST", "OBJ.MPO"}, ""},
      {"PROG , LIST", "PROG , LIST", {}, {"PROG.ASM", "NUL.LST", "LIST.MPO"}, ""},
      {"PROG.SRC;", "PROG.SRC;", {}, {"PROG.SRC", "PROG.LST", "PROG.MPO"}, ""},
      {"PROG then two empty replies",
       "PROG",
       {"", ""},
       {"PROG.ASM", "PROG.LST", "PROG.MPO"},
       "Listing File [PROG.LST]: Object File [PROG.MPO]: "},
  });
}

// One reply can settle several files, just as the command line can. The names match those of the
// table above, and the only extra console text is the source prompt.
TEST(Dialogue, ExampleTableTypedAtTheFirstPrompt) {
  RunCases({
      {"PROG;", "", {"PROG;"}, {"PROG.ASM", "PROG.LST", "PROG.MPO"}, kSourcePrompt},
      {"prog,list;", "", {"prog,list;"}, {"PROG.ASM", "LIST.LST", "LIST.MPO"}, kSourcePrompt},
      {"PROG,,OBJ", "", {"PROG,,OBJ"}, {"PROG.ASM", "NUL.LST", "OBJ.MPO"}, kSourcePrompt},
      {"PROG , LIST", "", {"PROG , LIST"}, {"PROG.ASM", "NUL.LST", "LIST.MPO"}, kSourcePrompt},
      {"PROG.SRC;", "", {"PROG.SRC;"}, {"PROG.SRC", "PROG.LST", "PROG.MPO"}, kSourcePrompt},
      {"PROG then two empty replies",
       "",
       {"PROG", "", ""},
       {"PROG.ASM", "PROG.LST", "PROG.MPO"},
       kSourcePrompt + "Listing File [PROG.LST]: Object File [PROG.MPO]: "},
  });
}

// The name offered at a prompt follows the last one typed: accepting a default keeps it, a new
// name replaces it, and a lone comma resets it to NUL. A reply of blanks accepts nothing, so that
// case needs four replies for three files. In "X.Y.Z" the second point ends the extension Y, so Z
// starts the listing name; the text then runs out and only the object is prompted for.
TEST(Dialogue, PromptsAndDefaults) {
  RunCases({
      {"three empty replies",
       "",
       {"", "", ""},
       {"NUL.ASM", "NUL.LST", "NUL.MPO"},
       "Source File [NUL.ASM]: Listing File [NUL.LST]: Object File [NUL.MPO]: "},
      {"blanks are not an empty reply",
       "",
       {"   ", "", "", ""},
       {"NUL.ASM", "NUL.LST", "NUL.MPO"},
       kSourcePrompt + kSourcePrompt + "Listing File [NUL.LST]: Object File [NUL.MPO]: "},
      {"object prompt still offers the source after an accepted listing",
       "PROG",
       {"", ""},
       {"PROG.ASM", "PROG.LST", "PROG.MPO"},
       "Listing File [PROG.LST]: Object File [PROG.MPO]: "},
      {"a lone comma resets the offered name",
       "PROG",
       {",", ""},
       {"PROG.ASM", "NUL.LST", "NUL.MPO"},
       "Listing File [PROG.LST]: Object File [NUL.MPO]: "},
      {"a typed name is offered next",
       "PROG",
       {"list", ""},
       {"PROG.ASM", "LIST.LST", "LIST.MPO"},
       "Listing File [PROG.LST]: Object File [LIST.MPO]: "},
      {"final point gives an empty extension",
       "PROG.",
       {"", ""},
       {"PROG.", "PROG.LST", "PROG.MPO"},
       "Listing File [PROG.LST]: Object File [PROG.MPO]: "},
      {"empty extension then semicolon", "PROG.;", {}, {"PROG.", "PROG.LST", "PROG.MPO"}, ""},
      {"X.Y.Z names the source X.Y and the listing Z",
       "X.Y.Z",
       {""},
       {"X.Y", "Z.LST", "Z.MPO"},
       "Object File [Z.MPO]: "},
      {"every name and extension given",
       "src.a1,lst.b2,obj.c3",
       {},
       {"SRC.A1", "LST.B2", "OBJ.C3"},
       ""},
      {"semicolon after the listing name", "a,b;", {}, {"A.ASM", "B.LST", "B.MPO"}, ""},
      {"semicolon after the last name changes nothing",
       "a,b,c;",
       {},
       {"A.ASM", "B.LST", "C.MPO"},
       ""},
      {"only a..z are upper-cased",
       "dir/\xe9t\xc3\xa9:x\\y;",
       {},
       {"DIR/\xe9T\xc3\xa9:X\\Y.ASM", "DIR/\xe9T\xc3\xa9:X\\Y.LST", "DIR/\xe9T\xc3\xa9:X\\Y.MPO"},
       ""},
      {"leading comma leaves the source at NUL",
       ",LST,OBJ",
       {},
       {"NUL.ASM", "LST.LST", "OBJ.MPO"},
       ""},
  });
}

// A point or semicolon where a name should begin is refused, and the rest of that text is dropped:
// after ".PROG,X" neither PROG nor X is used, and the reply "p;" settles all three files. Only the
// entry at fault is asked again. In "PROG,;rest" the source stays settled and the listing prompt
// still offers PROG, whereas a comma in that place would have selected NUL.
TEST(Dialogue, InvalidCharacters) {
  RunCases({
      {"point where a name should begin",
       ".PROG,X",
       {"p;"},
       {"P.ASM", "P.LST", "P.MPO"},
       "invalid character encountered: .\n" + kSourcePrompt},
      {"lone semicolon",
       ";",
       {"", "", ""},
       {"NUL.ASM", "NUL.LST", "NUL.MPO"},
       "invalid character encountered: ;\nSource File [NUL.ASM]: Listing File [NUL.LST]: "
       "Object File [NUL.MPO]: "},
      {"at the listing entry the same file is asked again",
       "PROG,;rest",
       {"", ""},
       {"PROG.ASM", "PROG.LST", "PROG.MPO"},
       "invalid character encountered: ;\nListing File [PROG.LST]: Object File [PROG.MPO]: "},
      {"in a typed reply",
       "",
       {".", "A;"},
       {"A.ASM", "A.LST", "A.MPO"},
       kSourcePrompt + "invalid character encountered: .\n" + kSourcePrompt},
  });
}

// Running out of input must not leave the dialogue waiting or asking again; each remaining prompt
// is still shown and its offered name is taken.
TEST(Dialogue, EndedConsoleInputCountsAsEmptyReplies) {
  RunCases({
      {"no command line, no input",
       "",
       {},
       {"NUL.ASM", "NUL.LST", "NUL.MPO"},
       "Source File [NUL.ASM]: Listing File [NUL.LST]: Object File [NUL.MPO]: "},
      {"input ends after the source",
       "",
       {"prog"},
       {"PROG.ASM", "PROG.LST", "PROG.MPO"},
       kSourcePrompt + "Listing File [PROG.LST]: Object File [PROG.MPO]: "},
  });
}

// After a refusal, the end of input no longer accepts the offer. All three names come back empty
// with refused set, even when the source was already settled, as in "PROG,.LST". A real empty
// reply still accepts the offer, and a valid name recovers fully. Paths such as "../prog" are
// refused at their first point, because it stands where a name should begin.
TEST(Dialogue, RefusedNameWithEndedInputNamesNothing) {
  RunCases({
      {"input ends after an invalid reply",
       "",
       {";"},
       {"", "", "", true},
       kSourcePrompt + "invalid character encountered: ;\n" + kSourcePrompt},
      {"a path going up on the command line",
       "../prog;",
       {},
       {"", "", "", true},
       "invalid character encountered: .\n" + kSourcePrompt},
      {"the listing refused after the source",
       "PROG,.LST",
       {},
       {"", "", "", true},
       "invalid character encountered: .\nListing File [PROG.LST]: "},
      {"a refused path, then a name at the prompt",
       "./sub/prog;",
       {"prog"},
       {"PROG.ASM", "PROG.LST", "PROG.MPO"},
       "invalid character encountered: .\n" + kSourcePrompt +
           "Listing File [PROG.LST]: Object File [PROG.MPO]: "},
      {"a refused reply, then an empty one accepts the offer",
       "",
       {".x", ""},
       {"NUL.ASM", "NUL.LST", "NUL.MPO"},
       kSourcePrompt + "invalid character encountered: .\n" + kSourcePrompt +
           "Listing File [NUL.LST]: Object File [NUL.MPO]: "},
  });
}

TEST(Dialogue, RepliesAndCommandLineAreCutTo255Characters) {
  const std::string a255(255, 'A');
  {
    SCOPED_TRACE("reply");
    MemoryHost host;
    // This is the only reply queued, so the listing and object prompts meet ended input and take
    // the 255-character name they offer.
    host.consoleInput = {std::string(255, 'a') + ";rest"};
    FileNames names = RunDialogue(host, "");
    // The ';' was the 256th character, so it is gone and the other files are prompted.
    EXPECT_EQ(names.source, a255 + ".ASM");
    EXPECT_EQ(names.listing, a255 + ".LST");
    EXPECT_EQ(names.object, a255 + ".MPO");
    EXPECT_EQ(host.console, kBannerLines + kSourcePrompt + "Listing File [" + a255 +
                                ".LST]: Object File [" + a255 + ".MPO]: ");
  }
  {
    SCOPED_TRACE("command line");
    MemoryHost host;
    // 250 letters, the comma and LIST make exactly 255 characters. The semicolon would be the
    // 256th, so the object is prompted for instead of being settled silently.
    FileNames names = RunDialogue(host, std::string(250, 'B') + ",LIST;");
    EXPECT_EQ(names.source, std::string(250, 'B') + ".ASM");
    EXPECT_EQ(names.listing, "LIST.LST");  // the ';' is cut off
    EXPECT_EQ(names.object, "LIST.MPO");
    EXPECT_EQ(host.console, kBannerLines + "Object File [LIST.MPO]: ");
  }
}

}  // namespace
}  // namespace zarn
