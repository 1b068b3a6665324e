// The language server in-process: each capability on a small workspace in memory,
// the answers compared with JSON written by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/memory_host.h"
#include "lsp/framing.h"
#include "lsp/serve.h"
#include "lsp/server.h"

namespace zarn::lsp {
namespace {

using nlohmann::json;

// A module that calls a library macro twice, the second time with an undefined
// symbol, and a second module that REFs the first one's entry point.
const char* const kMain =
    "       IDT    'MAIN'\n"
    "       MLIB   'LIB/M'\n"
    "       DEF    START\n"
    "COUNT  EQU    >12\n"
    "START  MOV    %COUNT,B\n"
    "       SHOW   >1234\n"
    "       SHOW   BADSYM\n"
    "       JMP    START\n"
    "       END    START\n";
const char* const kShow =
    "* prints a value\n"
    "SHOW   $MACRO V\n"
    "       MOVD   %:V:,R4\n"
    "       $END\n";
const char* const kOther =
    "       IDT    'OTHER'\n"
    "       REF    START\n"
    "       BR     @START\n"
    "       END\n";

// Drives the server without a transport: each helper builds a JSON message, hands its text to
// Handle and parses whatever comes back. Server, host files and the last request id live as long
// as one test, so a test has to call initialize and open its documents itself, in that order.
class Lsp : public ::testing::Test {
 protected:
  // Both files are only on the host and not open in the server. The library member's path is the
  // MLIB operand LIB/M followed directly by the macro name SHOW, below the workspace folder.
  void SetUp() override {
    files.files["/ws/LIB/MSHOW"] = kShow;
    files.files["/ws/other.asm"] = kOther;
  }

  /// Sends one message; returns what came back, parsed.
  std::vector<json> send(const json& message) { return sendText(message.dump()); }
  // Takes the body as raw text so that a test can also send what is not valid JSON. A notification
  // that calls for no answer gives an empty vector.
  std::vector<json> sendText(const std::string& body) {
    std::vector<json> out;
    for (const std::string& text : server.Handle(body)) out.push_back(json::parse(text));
    return out;
  }
  // Expects exactly one message in return, carrying the id just sent. A fatal assertion cannot be
  // used in a function that returns a value, so an empty answer is recorded as a failure and null
  // is returned before back() could be called on an empty vector.
  json request(const std::string& method, json params) {
    // The first request of a test has id 1, which the answers written out in full depend on.
    const int id = ++lastId;
    std::vector<json> out =
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    EXPECT_EQ(out.size(), 1u) << method;
    if (out.empty()) return nullptr;
    EXPECT_EQ(out.back()["id"], id);
    return out.back();
  }
  // Sends the request and then the notification that completes the handshake. The fatal assertion
  // leaves only this helper; the calling test goes on.
  void initialize(json options = nullptr) {
    json params = {
        {"processId", nullptr}, {"rootUri", "file:///ws"}, {"capabilities", json::object()}};
    if (!options.is_null()) params["initializationOptions"] = options;
    json reply = request("initialize", params);
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  }
  // Returns what the server publishes for the new document, normally one message with its
  // diagnostics, marked as version 1.
  std::vector<json> open(const std::string& path, const std::string& text) {
    return send({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params",
                  {{"textDocument",
                    {{"uri", "file://" + path},
                     {"languageId", "zarnasm"},
                     {"version", 1},
                     {"text", text}}}}}});
  }
  // For requests about a place in a document. Parameters that only one method has, such as newName
  // or context, come in through extra and are kept beside document and position.
  json at(const std::string& method, const std::string& path, int line, int character,
          json extra = json::object()) {
    json params = extra;
    params["textDocument"] = {{"uri", "file://" + path}};
    params["position"] = {{"line", line}, {"character", character}};
    return request(method, params);
  }
  // A range within one line. The end is the character after the last one covered: 6 to 7 is a
  // single character.
  static json range(int line, int from, int to) {
    return {{"start", {{"line", line}, {"character", from}}},
            {"end", {{"line", line}, {"character", to}}}};
  }

  // The server is constructed from this host, so the host has to be declared first.
  MemoryHost files;
  Server server{files};
  int lastId = 0;
};

// Goes through the server's states in order: before initialize, running, after shutdown and after
// exit. The same hover request gets -32002 in the first state, -32602 while running if its
// document is not open, and -32600 after shutdown, so the calls cannot be reordered without
// changing the expected codes.
TEST_F(Lsp, LifecycleAndFaultyMessagesGetTheProtocolsAnswers) {
  // Before initialize a request is refused and a notification dropped.
  EXPECT_EQ(
      request("textDocument/hover", json::object()),
      json::parse(
          R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"the server is not initialized"}})"));
  EXPECT_TRUE(open("/ws/main.asm", kMain).empty());
  // Not JSON, not an object, no method: errors with a null id.
  EXPECT_EQ(
      sendText("{\"jsonrpc\":\"2.0\",\"id\":"),
      std::vector<json>{json::parse(
          R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"the message is not JSON"}})")});
  // This is valid JSON, so the code is -32600 for an invalid request and not -32700 for a parse
  // error.
  EXPECT_EQ(sendText("[1,2]")[0]["error"]["code"], -32600);
  // The id can be read even though the method is missing, so the error goes back under id 7.
  EXPECT_EQ(
      sendText("{\"id\":7}")[0],
      json::parse(
          R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"not a request or notification"}})"));
  EXPECT_TRUE(sendText("\"text\"")[0]["id"].is_null());
  initialize();
  // The handshake is allowed once; a second one is refused like a malformed request.
  EXPECT_EQ(request("initialize", json::object())["error"]["code"], -32600);
  EXPECT_EQ(request("no/such", json::object())["error"],
            json::parse(R"({"code":-32601,"message":"unknown method no/such"})"));
  // A cancellation for a request answered long ago is a notification, so it must not produce even
  // an error.
  EXPECT_TRUE(
      send({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 1}}}}).empty());
  // A request on a document that is not open, or with missing parameters.
  EXPECT_EQ(at("textDocument/hover", "/ws/none.asm", 0, 0)["error"]["code"], -32602);
  EXPECT_EQ(request("textDocument/hover", {{"textDocument", 5}})["error"]["code"], -32602);
  EXPECT_EQ(request("shutdown", nullptr)["result"], nullptr);
  EXPECT_EQ(request("textDocument/hover", json::object())["error"]["code"], -32600);
  // Shutdown only stops the serving of requests. The process is to end with the exit notification.
  EXPECT_FALSE(server.Exited());
  EXPECT_TRUE(send({{"jsonrpc", "2.0"}, {"method", "exit"}}).empty());
  EXPECT_TRUE(server.Exited());
  EXPECT_EQ(server.ExitStatus(), 0);
}

// The same exit as at the end of the lifecycle test; the missing shutdown alone turns status 0
// into 1.
TEST_F(Lsp, ExitWithoutShutdownEndsWithStatusOne) {
  initialize();
  send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_TRUE(server.Exited());
  EXPECT_EQ(server.ExitStatus(), 1);
}

TEST_F(Lsp, DiagnosticInsideALibraryMacroIsAtTheCallWithTheDefinitionAsRelatedPlace) {
  initialize();
  const std::vector<json> out = open("/ws/main.asm", kMain);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0],
            json::parse(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{
      "uri":"file:///ws/main.asm","version":1,"diagnostics":[{
        "range":{"start":{"line":6,"character":7},"end":{"line":6,"character":11}},
        "severity":1,"code":41,"source":"zarnasm","message":"UNDEFINED SYMBOL 'BADSYM'",
        "relatedInformation":[{"location":{"uri":"file:///ws/LIB/MSHOW",
            "range":{"start":{"line":2,"character":15},"end":{"line":2,"character":21}}},
          "message":"UNDEFINED SYMBOL"}]}]}})"));
  // The change fixes it: an empty list, with the new version.
  std::string fixed = kMain;
  // COUNT is defined in the same source, so the call now assembles. The name is one character
  // shorter, which replace() allows.
  fixed.replace(fixed.find("BADSYM"), 6, "COUNT");
  const std::vector<json> after =
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", "file:///ws/main.asm"}, {"version", 2}}},
              {"contentChanges", json::array({{{"text", fixed}}})}}}});
  // One message has to come even though nothing is wrong any more: the client keeps showing the
  // old error until an empty list replaces it.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["params"],
            json::parse(R"({"uri":"file:///ws/main.asm","version":2,"diagnostics":[]})"));
}

// Characters count in UTF-16 units. In the comment line the star is 0, the two-byte letter 2, the
// emoji 3 and 4, the blank 5 and the x 6, so the range 6 to 7 hits the x, although the x is the
// tenth byte of the line.
TEST_F(Lsp, IncrementalChangesApplyInOrderWithUtf16Characters) {
  initialize();
  // The comment line holds a two-byte and a four-byte character (one and two UTF-16 units).
  open("/ws/i.asm", "* \xc3\xa9\xf0\x9f\x98\x80 x\n BYTE 1\n END\n");
  // All edits travel in one message, and each applies to the text the one before it has left.
  auto change = [&](int version, json changes) {
    return send({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", "file:///ws/i.asm"}, {"version", version}}},
                   {"contentChanges", changes}}}});
  };
  // "1" becomes NOSUCH, then the x after the characters becomes y, in one message.
  const std::vector<json> out = change(2, {{{"range", range(1, 6, 7)}, {"text", "NOSUCH"}},
                                           {{"range", range(0, 6, 7)}, {"text", "y"}}});
  // Two edits in one message lead to one assembly result, not two.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["params"]["diagnostics"][0]["message"], "UNDEFINED SYMBOL 'NOSUCH'");
  // Formatting serves here to read back the text the server holds. Comment lines pass through it
  // unchanged, so the y shows where the second edit landed.
  const json edits = request("textDocument/formatting",
                             {{"textDocument", {{"uri", "file:///ws/i.asm"}}}})["result"];
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0]["newText"],
            "* \xc3\xa9\xf0\x9f\x98\x80 y\n       BYTE   NOSUCH\n       END\n");
  // A range past the end of the text appends; a change without a range replaces all.
  EXPECT_EQ(change(3, {{{"range", range(9, 0, 0)}, {"text", "X"}},
                       {{"text", " END\n"}}})[0]["params"]["diagnostics"],
            json::array());
}

TEST_F(Lsp, DefinitionOfMacroLabelCopyAndRefedName) {
  // Only the COPY operand at the end of this test refers to this file.
  files.files["/ws/inc/defs.asm"] = "LIMIT  EQU    9\n";
  initialize();
  open("/ws/main.asm", kMain);
  // Character 9 lies in the word SHOW. The answer is the name in the $MACRO line of the library
  // member, a file the client never opened.
  EXPECT_EQ(
      at("textDocument/definition", "/ws/main.asm", 5, 9)["result"],
      json::parse(
          R"([{"uri":"file:///ws/LIB/MSHOW","range":{"start":{"line":1,"character":0},"end":{"line":1,"character":4}}}])"));
  // The operand of JMP, which leads to the label in the same file.
  EXPECT_EQ(
      at("textDocument/definition", "/ws/main.asm", 7, 16)["result"],
      json::parse(
          R"([{"uri":"file:///ws/main.asm","range":{"start":{"line":4,"character":0},"end":{"line":4,"character":5}}}])"));
  // Nothing to go to on a blank or a number.
  EXPECT_EQ(at("textDocument/definition", "/ws/main.asm", 5, 3)["result"], nullptr);
  // The REF'ed START of the other module: the DEFing module's label.
  open("/ws/other.asm", kOther);
  // This module only has a REF for START. The answer comes from main.asm, opened earlier in this
  // test, whose DEF makes the label known outside it.
  EXPECT_EQ(
      at("textDocument/definition", "/ws/other.asm", 2, 16)["result"],
      json::parse(
          R"([{"uri":"file:///ws/main.asm","range":{"start":{"line":4,"character":0},"end":{"line":4,"character":5}}}])"));
  // A COPY operand: the file the assembly read.
  open("/ws/c.asm", "       COPY   inc/defs.asm\n       END\n");
  // A file has no defining name to mark, so the target is an empty range at its very start.
  EXPECT_EQ(
      at("textDocument/definition", "/ws/c.asm", 0, 17)["result"],
      json::parse(
          R"([{"uri":"file:///ws/inc/defs.asm","range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}}])"));
}

TEST_F(Lsp, HoverShowsValuesBytesAndExpansions) {
  initialize();
  open("/ws/main.asm", kMain);
  // The value is shown in both bases: >12 is 1 * 16 + 2 = 18.
  EXPECT_EQ(at("textDocument/hover", "/ws/main.asm", 3, 2)["result"], json::parse(R"({
      "contents":{"kind":"markdown","value":"**COUNT** constant: >0012 (18), absolute\n\nmodule MAIN"},
      "range":{"start":{"line":3,"character":0},"end":{"line":3,"character":5}}})"));
  // The second byte, 12, is the value of COUNT. These two bytes at >0000 put the next instruction
  // at >0002.
  EXPECT_EQ(at("textDocument/hover", "/ws/main.asm", 4, 7)["result"]["contents"]["value"],
            "location >0000 (program)\n\nbytes 52 12");
  // On the macro's name the hover shows the generated lines. In 88 12 34 04 the middle bytes are
  // the operand >1234 and the last one is the 4 of R4.
  EXPECT_EQ(at("textDocument/hover", "/ws/main.asm", 5, 8)["result"]["contents"]["value"],
            "**SHOW** macro (V) from library `/ws/LIB/MSHOW`\n\nExpansion:\n```\n"
            "0002  88 12 34 04             MOVD   %>1234,R4\n```");
  // The place is a blank on a line that generates no bytes, so there is nothing to show.
  EXPECT_EQ(at("textDocument/hover", "/ws/main.asm", 0, 0)["result"], nullptr);
}

TEST_F(Lsp, ReferencesAndHighlightsFromTheCrossReference) {
  initialize();
  open("/ws/main.asm", kMain);
  open("/ws/other.asm", kOther);
  const json refs = at("textDocument/references", "/ws/main.asm", 4, 2,
                       {{"context", {{"includeDeclaration", false}}}});
  EXPECT_EQ(refs["result"], json::parse(R"([
      {"uri":"file:///ws/main.asm","range":{"start":{"line":2,"character":14},"end":{"line":2,"character":19}}},
      {"uri":"file:///ws/main.asm","range":{"start":{"line":7,"character":14},"end":{"line":7,"character":19}}},
      {"uri":"file:///ws/main.asm","range":{"start":{"line":8,"character":14},"end":{"line":8,"character":19}}},
      {"uri":"file:///ws/other.asm","range":{"start":{"line":1,"character":14},"end":{"line":1,"character":19}}},
      {"uri":"file:///ws/other.asm","range":{"start":{"line":2,"character":15},"end":{"line":2,"character":20}}}])"));
  // COUNT is used inside a generated line only through the call's operand.
  EXPECT_EQ(at("textDocument/documentHighlight", "/ws/main.asm", 3, 0)["result"], json::parse(R"([
      {"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":5}},"kind":3},
      {"range":{"start":{"line":4,"character":15},"end":{"line":4,"character":20}},"kind":2}])"));
}

// A rename is asked for in the module that only refers to START and has to reach the defining
// module too. The rest of the test shows which names are refused and that a macro can be renamed
// in its library.
TEST_F(Lsp, RenameAcrossFilesAndRefusedNames) {
  initialize();
  open("/ws/main.asm", kMain);
  const json reply = at("textDocument/rename", "/ws/other.asm", 1, 15, {{"newName", "BEGIN"}});
  // other.asm is not open: the workspace's sources are found on the host.
  EXPECT_EQ(reply["error"]["code"], -32602);
  open("/ws/other.asm", kOther);
  const json edit =
      at("textDocument/rename", "/ws/other.asm", 1, 15, {{"newName", "BEGIN"}})["result"];
  const json e = {{"newText", "BEGIN"}};
  // The old name START has five characters, hence the width of each range. Being just as long,
  // BEGIN plays no part in that number.
  auto change = [&](int line, int from) {
    json c = e;
    c["range"] = range(line, from, from + 5);
    return c;
  };
  EXPECT_EQ(
      edit,
      json({{"changes",
             {{"file:///ws/main.asm", {change(4, 0), change(2, 14), change(7, 14), change(8, 14)}},
              {"file:///ws/other.asm", {change(1, 14), change(2, 15)}}}}}));
  // Each name breaks one rule. The message names the rule, since the client shows it to the user
  // as the reason for the refusal.
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c :
       {Case{"LONGNAME", "cannot rename to LONGNAME: a name has at most 6 characters"},
        Case{"begin",
             "cannot rename to begin: a name begins with an upper-case letter, '$' or ';'"},
        Case{"R12", "cannot rename to R12: R12 is a register"},
        Case{"B", "cannot rename to B: B is a register"},
        Case{"MOVD", "cannot rename to MOVD: MOVD is a mnemonic"},
        Case{"EQU", "cannot rename to EQU: EQU is a mnemonic"},
        Case{"COUNT", "cannot rename to COUNT: the name is in use"},
        Case{"A-B",
             "cannot rename to A-B: a name holds only upper-case letters, digits, '$' and ';'"}}) {
    // The place is the valid label START throughout, so only the new name can be the cause. The
    // code -32803 says that a well-formed request failed, unlike -32602 for a document that is not
    // open.
    EXPECT_EQ(at("textDocument/rename", "/ws/main.asm", 4, 1, {{"newName", c.name}})["error"],
              json({{"code", -32803}, {"message", c.message}}))
        << c.name;
  }
  // A macro: its definition in the library and both calls.
  const json macro =
      at("textDocument/rename", "/ws/main.asm", 5, 8, {{"newName", "PUT"}})["result"]["changes"];
  // The library member is edited although it is not open; the macro call in the open document
  // leads to it.
  EXPECT_EQ(
      macro["file:///ws/LIB/MSHOW"],
      json::parse(
          R"([{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":4}},"newText":"PUT"}])"));
  EXPECT_EQ(macro["file:///ws/main.asm"].size(), 2u);
}

TEST_F(Lsp, SymbolsCompletionSignatureAndInlayHints) {
  initialize();
  open("/ws/main.asm", kMain);
  const json symbols = request("textDocument/documentSymbol",
                               {{"textDocument", {{"uri", "file:///ws/main.asm"}}}})["result"];
  // The outline has one entry for each module of the source, with the module's symbols below it;
  // kind 2 is a module.
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]["name"], "MAIN");
  EXPECT_EQ(symbols[0]["kind"], 2);
  // Collected in a set, so the order of the children is left open. BADSYM is not among them
  // because nothing defines it.
  std::set<std::string> children;
  for (const json& c : symbols[0]["children"]) children.insert(c["name"].get<std::string>());
  EXPECT_EQ(children, (std::set<std::string>{"COUNT", "START"}));
  // The query is in lower case and only the beginning of the name, so the search ignores case and
  // accepts a part of a name.
  const json found = request("workspace/symbol", {{"query", "sta"}})["result"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], json::parse(R"({"name":"START","kind":13,"containerName":"MAIN",
      "location":{"uri":"file:///ws/main.asm","range":{"start":{"line":4,"character":0},"end":{"line":4,"character":5}}}})"));

  // Reduces completion items to their labels, so that order and details do not matter to the
  // checks below.
  auto labels = [](const json& items) {
    std::set<std::string> out;
    for (const json& i : items) out.insert(i["label"].get<std::string>());
    return out;
  };
  // Character 8 of the JMP line is in the mnemonic field, where instructions, directives and
  // macros are offered but no symbols.
  const std::set<std::string> mnemonics =
      labels(at("textDocument/completion", "/ws/main.asm", 7, 8)["result"]);
  // SHOW is known only through the library, so the list is not just a fixed table of mnemonics.
  for (const char* m : {"MOV", "EQU", "COPY", "SHOW", "$MACRO"})
    EXPECT_EQ(mnemonics.count(m), 1u) << m;
  EXPECT_EQ(mnemonics.count("COUNT"), 0u);
  // Character 15 is in the operand field of the same line, where symbols and registers are offered
  // instead.
  const std::set<std::string> operands =
      labels(at("textDocument/completion", "/ws/main.asm", 7, 15)["result"]);
  for (const char* s : {"COUNT", "START", "A", "R15", "P0"}) EXPECT_EQ(operands.count(s), 1u) << s;
  EXPECT_EQ(operands.count("BADSYM"), 0u);  // undefined

  // The pair 5, 6 gives the offsets of the parameter within the label: SHOW takes 0 to 3, the
  // blank 4, and V is at 5.
  EXPECT_EQ(at("textDocument/signatureHelp", "/ws/main.asm", 5, 16)["result"], json::parse(R"({
      "signatures":[{"label":"SHOW V","parameters":[{"label":[5,6]}]}],"activeSignature":0,"activeParameter":0})"));
  // MOV is an instruction and not a macro, so it has no signature.
  EXPECT_EQ(at("textDocument/signatureHelp", "/ws/main.asm", 4, 16)["result"], nullptr);

  EXPECT_EQ(
      request("textDocument/inlayHint", {{"textDocument", {{"uri", "file:///ws/main.asm"}}},
                                         {"range",
                                          {{"start", {{"line", 0}, {"character", 0}}},
                                           {"end", {{"line", 5}, {"character", 0}}}}}})["result"],
      json::parse(
          R"([{"position":{"line":4,"character":22},"label":">0000: 52 12","paddingLeft":true},
              {"position":{"line":5,"character":19},"label":">0002: 88 12 34 04","paddingLeft":true}])"));
  // A macro call's line: the location and bytes of what it generated.
  EXPECT_EQ(at("textDocument/hover", "/ws/main.asm", 5, 2)["result"]["contents"]["value"],
            "location >0002 (program)\n\nbytes 88 12 34 04");
}

TEST_F(Lsp, SettingsFromTheFlagsFileOrTheClient) {
  // Three forms to take apart: a relative folder, made absolute against the workspace; a value
  // joined to its option, split in two; and an output option, which is left out of the server's
  // options.
  files.files["/ws/zarnasm_flags.txt"] = "-I inc\n-DLEVEL=3\n-o ignored.mpo\n";
  files.files["/ws/inc/defs.asm"] = "LIMIT  EQU    9\n";
  const char* source = "       COPY   defs.asm\n       BYTE   LIMIT,LEVEL\n       END\n";
  initialize();
  EXPECT_EQ(server.Options(), (std::vector<std::string>{"-I", "/ws/inc", "-D", "LEVEL=3"}));
  // No error means both settings work: the COPY file lies in inc and is found through the -I
  // folder, and LEVEL is defined nowhere but in the flags.
  EXPECT_EQ(open("/ws/s.asm", source)[0]["params"]["diagnostics"], json::array());
  // A second server on the same host, where the flags file still exists. Its options hold only the
  // client's folder and no LEVEL, so flags from the client replace the file and are not added to
  // it.
  Server other(files);
  other.Handle(
      json({{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "initialize"},
            {"params",
             {{"rootUri", "file:///ws"}, {"initializationOptions", {{"flags", {"-I", "inc"}}}}}}})
          .dump());
  EXPECT_EQ(other.Options(), (std::vector<std::string>{"-I", "/ws/inc"}));
}

// The mnemonic goes to column 7, the operand to 14 and the comment to 30, counted from zero.
// LONGLABEL is nine characters long and runs past column 7, so its fields follow with single
// blanks. Lines from $MACRO to $END stay as they are. In a macro call only the mnemonic moves,
// because the blanks after it may belong to the operands.
TEST_F(Lsp, FormattingAlignsTheFieldsAndLeavesCallsAndDefinitions) {
  initialize();
  const char* source =
      "* a comment line   stays\n"
      "COUNT EQU >12 the count\n"
      "LONGLABEL MOV %COUNT,B\n"
      " TEXT 'A  B'   text with blanks\n"
      "SHOW $MACRO V\n"
      " MOVD %:V:,R4\n"
      " $END\n"
      " SHOW >1 2   a call's blanks stay\n"
      "LOOP\n"
      " END\n";
  open("/ws/f.asm", source);
  const json edits = request("textDocument/formatting",
                             {{"textDocument", {{"uri", "file:///ws/f.asm"}}},
                              {"options", {{"tabSize", 8}, {"insertSpaces", true}}}})["result"];
  // One edit replaces the whole text, so there are no separate edits whose ranges could overlap.
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0]["newText"],
            "* a comment line   stays\n"
            "COUNT  EQU    >12             the count\n"
            "LONGLABEL MOV %COUNT,B\n"
            "       TEXT   'A  B'          text with blanks\n"
            "SHOW $MACRO V\n"
            " MOVD %:V:,R4\n"
            " $END\n"
            "       SHOW >1 2   a call's blanks stay\n"
            "LOOP\n"
            "       END\n");
  EXPECT_EQ(edits[0]["range"],
            json::parse(R"({"start":{"line":0,"character":0},"end":{"line":10,"character":0}})"));
}

TEST_F(Lsp, DocumentsThatAreNoSourceOrGoneStillGetAnswers) {
  initialize();
  // Binary bytes and an over-long line: diagnostics, no crash.
  std::string junk(5000, 'X');
  // Control bytes and a two-byte character on a second line, after 5000 characters without a blank
  // on the first.
  junk += "\n\x01\x02\xc3\xa9\n";
  EXPECT_EQ(open("/ws/junk.asm", junk).size(), 1u);
  // A place behind the end of the text, and negative numbers in the next line, give an empty
  // answer and not an error.
  EXPECT_EQ(at("textDocument/hover", "/ws/junk.asm", 99, 99)["result"], nullptr);
  EXPECT_EQ(at("textDocument/hover", "/ws/junk.asm", -1, -5)["result"], nullptr);
  // A source whose COPY file went away: the COPY error, at the COPY line.
  files.files["/ws/part.asm"] = "X      EQU    1\n";
  // The COPY file still exists for this first assembly and is removed right after it.
  open("/ws/uses.asm", "       COPY   part.asm\n       END\n");
  files.files.erase("/ws/part.asm");
  // The text sent is the same as before. The change still leads to a new assembly that looks for
  // the COPY file again, so the removal comes to light.
  const std::vector<json> out = send(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", "file:///ws/uses.asm"}, {"version", 3}}},
         {"contentChanges", json::array({{{"text", "       COPY   part.asm\n       END\n"}}})}}}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["params"]["diagnostics"][0]["message"], "COPY FILE OPEN ERROR 'part.asm'");
  // Closing clears the diagnostics.
  const std::vector<json> closed =
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didClose"},
            {"params", {{"textDocument", {{"uri", "file:///ws/uses.asm"}}}}}});
  EXPECT_EQ(closed[0]["params"], json::parse(R"({"uri":"file:///ws/uses.asm","diagnostics":[]})"));
  // A document that is not a file is not assembled.
  EXPECT_TRUE(
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", "untitled:1"}, {"languageId", "zarnasm"}, {"version", 1}, {"text", ""}}}}}})
          .empty());
}

// The reader receives bytes in arbitrary pieces and gives back one frame per call of Next: a body,
// a fault, or nothing while a frame is incomplete.
TEST(LspFraming, BodiesComeOutWholeAndFaultsAreDropped) {
  FrameReader reader;
  // The piece ends inside the second header's field name; the next Feed supplies the rest.
  reader.Feed("Content-Length: 2\r\n\r\n{}Content-Le");
  Frame f = reader.Next();
  EXPECT_EQ(f.kind, Frame::Kind::kBody);
  EXPECT_EQ(f.body, "{}");
  // kNone means that more input is needed. The partial header has to be kept, or the following
  // piece would make no sense.
  EXPECT_EQ(reader.Next().kind, Frame::Kind::kNone);
  reader.Feed("ngth: 3\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[1]");
  EXPECT_EQ(reader.Next().body, "[1]");
  // No length, a length that is no number: the header is dropped, the next frame read.
  reader.Feed("X-Other: 1\r\n\r\nContent-Length: 1x\r\n\r\nContent-Length: 1\r\n\r\n5");
  // Without a usable length no body can be skipped, so each bad header is dropped up to its empty
  // line and reading resumes right behind it.
  EXPECT_EQ(reader.Next().kind, Frame::Kind::kFault);
  EXPECT_EQ(reader.Next().kind, Frame::Kind::kFault);
  EXPECT_EQ(reader.Next().body, "5");
  // A gigantic body is read over as it comes, without being held.
  reader.Feed("Content-Length: 99999999999\r\n\r\nabc");
  // The fault comes as soon as the header is read, not once the announced bytes have passed. The
  // limit in the message is 64 * 1024 * 1024.
  f = reader.Next();
  EXPECT_EQ(f.kind, Frame::Kind::kFault);
  EXPECT_EQ(f.fault, "a message of more than 67108864 bytes was dropped");
  const std::string chunk(1 << 20, ' ');
  // 100 pieces of 1048576 bytes make 104857600, more than the limit but far less than the
  // announced length, so the reader is still skipping. Nothing pending shows that the bytes are
  // not collected.
  for (int i = 0; i < 100; ++i) reader.Feed(chunk);
  EXPECT_EQ(reader.Pending(), 0u);
  // A header that never ends is dropped once it passes the limit.
  FrameReader endless;
  // One byte over the limit and no empty line in sight. Without a limit such input would be held
  // without end.
  endless.Feed(std::string(kMaxHeader + 1, 'h'));
  EXPECT_EQ(endless.Next().kind, Frame::Kind::kFault);
  EXPECT_EQ(endless.Pending(), 0u);
  EXPECT_EQ(Framed("{}"), "Content-Length: 2\r\n\r\n{}");
}

// A transport whose input is fixed in advance and whose output is collected. Each piece of the
// script stands for one arrival of data, so a test decides where a message is torn apart.
class ScriptedStream final : public ByteStream {
 public:
  explicit ScriptedStream(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  // Returns at most the rest of the current piece and never joins two pieces, so a message split
  // by the script really takes several reads. A return of 0 means the end of the input; an empty
  // piece would read as that end too, so scripts must not contain one.
  std::size_t Read(char* data, std::size_t size) override {
    if (next_ == chunks_.size()) return 0;
    std::string& c = chunks_[next_];
    const std::size_t n = std::min(size, c.size());
    std::copy(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n), data);
    // A piece larger than the buffer keeps its remainder for the next call; the index advances
    // only once the piece is used up.
    c.erase(0, n);
    if (c.empty()) ++next_;
    return n;
  }
  bool Write(std::string_view bytes) override {
    written.append(bytes);
    return true;
  }
  std::string written;

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

TEST(LspServe, ExitStatusesAndTheVersion) {
  MemoryHost files;
  const std::string init = Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  const std::string shutdown = Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  const std::string exit = Framed(R"({"jsonrpc":"2.0","method":"exit"})");
  // The shutdown message is cut after ten bytes, within its header, and its rest arrives together
  // with exit. Serve has to put it together from two reads and then handle two messages from one.
  ScriptedStream clean({init + shutdown.substr(0, 10), shutdown.substr(10) + exit});
  EXPECT_EQ(Serve(files, clean), 0);
  // The JSON library writes the keys of an object in alphabetical order, so id comes before
  // jsonrpc here.
  EXPECT_NE(clean.written.find(R"({"id":2,"jsonrpc":"2.0","result":null})"), std::string::npos);
  // Status 1, because exit arrives without a shutdown before it.
  ScriptedStream abrupt({init + exit});
  EXPECT_EQ(Serve(files, abrupt), 1);
  ScriptedStream gone({init});  // the input ends without exit
  EXPECT_EQ(Serve(files, gone), 1);
  // The garbage forms a header without a length. It is reported to the client as a log message,
  // and the exit behind it is still understood; the status is 1 because no shutdown came.
  ScriptedStream noise({"garbage\r\n\r\n" + exit});
  EXPECT_EQ(Serve(files, noise), 1);
  EXPECT_NE(noise.written.find("window/logMessage"), std::string::npos);
  // The script is empty because the version is printed without reading a message.
  ScriptedStream version({});
  EXPECT_EQ(RunLanguageServer({"--version"}, files, version), 0);
  EXPECT_EQ(version.written, "zarnlsp " ZARN_VERSION "\n");
  ScriptedStream bad({});
  // An unknown argument has its own status, 2. Its message goes to the host's standard error, as
  // the next check shows.
  EXPECT_EQ(RunLanguageServer({"--port"}, files, bad), 2);
  EXPECT_EQ(files.errors, "zarnlsp: unknown argument --port (see zarnlsp --help)\n");
}

}  // namespace
}  // namespace zarn::lsp
