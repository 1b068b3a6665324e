// Writes the editor syntax files of the assembly language from the assembler's own
// tables (instructions, directives, macro directives and attributes, registers), so
// that the highlighting never drifts from what the assembler accepts.
//
//   gen_highlighting vim        editors/vim/syntax/zarnasm.vim
//   gen_highlighting vim-ftdetect  editors/vim/ftdetect/zarnasm.vim
//   gen_highlighting textmate   editors/textmate/zarnasm.tmLanguage.json and
//                               editors/vscode/syntaxes/zarnasm.tmLanguage.json
//   gen_highlighting codemirror the playground's CodeMirror stream parser (a JS module;
//                               written into the build tree, not committed)
//
// CollectWords gathers the words from the tables and `fields` describes a statement
// in regular expressions common to TextMate, JavaScript and Python; each writer
// renders those for one editor.
#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "macro/macro.h"
#include "source/symbols.h"
#include "statements/instruction_forms.h"
#include "tables/mnemonics.h"

namespace zarn {
namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

/// The words of the language, from the assembler's tables, each list sorted.
struct Words {
  std::vector<std::string> instructions;
  std::vector<std::string> directives;
  std::vector<std::string> macroDirectives;  // with the leading $
  std::vector<std::string> attributes;       // with the leading $
  std::vector<std::string> registers;        // the named ones; R n and P n are a pattern
  /// The instructions and directives that read no operand: what follows them on the
  /// line is a comment (all the other ones take the word after them as operands).
  std::vector<std::string> bare;
};

std::vector<std::string> Sorted(const std::set<std::string>& words) {
  return std::vector<std::string>(words.begin(), words.end());
}

/// The directives whose handlers read nothing after the mnemonic: the section
/// selections and ends, EVEN and the listing controls. The macro directives $ELSE,
/// $ENDIF and $END take no operand either.
constexpr DirectiveCode kBareDirectives[] = {
    DirectiveCode::kPSEG, DirectiveCode::kPEND, DirectiveCode::kDSEG,
    DirectiveCode::kDEND, DirectiveCode::kCEND, DirectiveCode::kEVEN,
    DirectiveCode::kLIST, DirectiveCode::kUNL,  DirectiveCode::kPAGE,
};
constexpr const char* kBareMacroDirectives[] = {"$ELSE", "$ENDIF", "$END"};

bool IsBareDirective(DirectiveCode code) {
  return std::find(std::begin(kBareDirectives), std::end(kBareDirectives), code) !=
         std::end(kBareDirectives);
}

Words CollectWords() {
  MnemonicTable table;
  BuildMnemonicRows(table);
  std::set<std::string> instructions, directives, macroDirectives, attributes, registers, bare;
  for (const auto& row : table.rows) {
    const std::string name = Trimmed(View(row->name));
    (row->isDirective ? directives : instructions).insert(name);
    if (row->isDirective ? IsBareDirective(row->code) : row->format == FormatClass::kNone) {
      bare.insert(name);
    }
  }
  for (const char* w : kMacroDirectiveWords) macroDirectives.insert(w);
  for (const char* w : kBareMacroDirectives) bare.insert(w);
  for (const char* w : kParamAttributeWords) attributes.insert(w);
  for (const char* w : kSymbolAttributeWords) attributes.insert(w);
  SymbolTable symbols;
  InitSymbolTable(symbols);
  registers.insert(Trimmed(View(symbols.a->name)));
  registers.insert(Trimmed(View(symbols.b->name)));
  registers.insert(Trimmed(View(kStatusRegister)));
  return {Sorted(instructions), Sorted(directives), Sorted(macroDirectives),
          Sorted(attributes),   Sorted(registers),  Sorted(bare)};
}

/// The words joined by `separator`, each with `escape` applied.
template <typename Escape>
std::string Join(const std::vector<std::string>& words, std::string_view separator, Escape escape) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += escape(words[i]);
  }
  return out;
}

// The fields of a statement as regular expressions in the syntax that TextMate
// (Oniguruma), JavaScript and Python share. A statement is an optional label in
// column 1, blanks, the mnemonic, and, after a blank, the operand field, which a
// blank outside quoted text ends; what follows is a comment. A '*' in column 1
// makes the line a comment. A tab counts as a blank.
namespace fields {
inline constexpr std::string_view kBlanks = "[ \t]+";
inline constexpr std::string_view kLabel = "[^ \t*][^ \t]*";
inline constexpr std::string_view kMnemonic = "[^ \t]+";
inline constexpr std::string_view kOperands = "(?:'(?:[^']|'')*'|[^ \t'])+";
inline constexpr std::string_view kCommentLine = "^\\*.*$";
/// Before and after a word of the language: no letter or digit of a name.
inline constexpr std::string_view kWordStart = "(?<![A-Z0-9$;])";
inline constexpr std::string_view kWordEnd = "(?![A-Z0-9$;])";
inline constexpr std::string_view kRegisterNumbered = "[RP][0-9]{1,5}";
inline constexpr std::string_view kHexNumber = ">[0-9A-F]+";
inline constexpr std::string_view kBinaryNumber = "\\?[01]+";
inline constexpr std::string_view kDecimalNumber = "(?<![A-Z0-9$;])[0-9]+";
inline constexpr std::string_view kString = "'(?:[^']|'')*'";

/// The words as one alternative group, '$' escaped.
std::string Alternatives(const std::vector<std::string>& words) {
  return "(?:" +
         Join(words, "|",
              [](const std::string& word) {
                std::string out;
                for (char c : word) {
                  if (c == '$') out += '\\';
                  out += c;
                }
                return out;
              }) +
         ")";
}

/// One of `words`, standing alone.
std::string Word(const std::vector<std::string>& words) {
  return std::string(kWordStart) + Alternatives(words) + std::string(kWordEnd);
}

std::string S(std::string_view v) { return std::string(v); }

/// A statement whose mnemonic reads no operand: (label) (mnemonic) (comment).
std::string BareStatement(const Words& w) {
  return "^(" + S(kLabel) + ")?" + S(kBlanks) + "(" + Alternatives(w.bare) +
         ")(?![^ \t])(?:" + S(kBlanks) + "(.*))?$";
}
/// Any other statement: (label) (mnemonic) (operands) (comment).
std::string Statement() {
  return "^(" + S(kLabel) + ")?" + S(kBlanks) + "(" + S(kMnemonic) + ")(?:" + S(kBlanks) + "(" +
         S(kOperands) + "))?(?:" + S(kBlanks) + "(.*))?$";
}
/// A line with a label alone: (label).
std::string LabelLine() { return "^(" + S(kLabel) + ")[ \t]*$"; }
}  // namespace fields

/// `words` as "syn keyword GROUP ... contained" lines of at most about 90 columns.
void VimKeywords(std::ostream& out, std::string_view group, const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (line.empty()) line = "syn keyword " + std::string(group) + " contained";
    line += ' ' + w;
    if (line.size() > 90) {
      out << line << '\n';
      line.clear();
    }
  }
  if (!line.empty()) out << line << '\n';
}

/// A Vim alternative of the words, '$' escaped.
std::string VimAlternatives(const std::vector<std::string>& words) {
  return Join(words, "\\|", [](const std::string& word) {
    std::string out;
    for (char c : word) {
      if (c == '$') out += '\\';
      out += c;
    }
    return out;
  });
}

std::string WithoutDollar(const std::string& word) { return word.substr(1); }

void WriteVim(std::ostream& out, const Words& w) {
  out << "\" Vim syntax file\n"
         "\" Language: zarnasm assembly language\n"
         "\" Generated by tools/gen_highlighting from the assembler's tables; do not edit.\n"
         "\" Install: copy to ~/.vim/syntax/, and ftdetect/zarnasm.vim beside it to\n"
         "\" ~/.vim/ftdetect/, which makes every *.asm file a zarnasm file.\n"
         "\n"
         "if exists(\"b:current_syntax\")\n"
         "  finish\n"
         "endif\n"
         "\n"
         "syn case match\n"
         "\n"
         "\" A statement: a label in column 1, the mnemonic, the operands and, after the\n"
         "\" blank that ends them, a comment. A '*' in column 1 makes the line a comment.\n"
         "syn match zarnComment \"^\\*.*$\"\n"
         "syn match zarnLabel \"^[^ \\t*][^ \\t]*\" nextgroup=zarnMnemonicField,zarnBareMnemonic "
         "skipwhite\n"
         "syn match zarnIndent \"^[ \\t]\\+\" nextgroup=zarnMnemonicField,zarnBareMnemonic\n"
         "syn match zarnMnemonicField \"[^ \\t]\\+\" contained "
         "contains=zarnInstruction,zarnDirective,zarnMacroDirective nextgroup=zarnOperandField "
         "skipwhite\n"
         "\" The mnemonics that read no operand: a comment may follow them at once.\n"
         "syn match zarnBareMnemonic \"\\%("
      << VimAlternatives(w.bare)
      << "\\)\\%([ \\t]\\|$\\)\\@=\" contained "
         "contains=zarnInstruction,zarnDirective,zarnMacroDirective "
         "nextgroup=zarnTrailingComment skipwhite\n"
         "syn match zarnOperandField \"\\%('\\%([^']\\|''\\)*'\\|[^ \\t']\\)\\+\" contained "
         "contains=zarnString,zarnAttribute,zarnRegister,zarnNumber nextgroup=zarnTrailingComment "
         "skipwhite\n"
         "syn match zarnTrailingComment \".*$\" contained\n"
         "\n";
  VimKeywords(out, "zarnInstruction", w.instructions);
  VimKeywords(out, "zarnDirective", w.directives);
  out << "syn match zarnMacroDirective \"\\$\\%(" << Join(w.macroDirectives, "\\|", WithoutDollar)
      << "\\)\\>\" contained\n";
  out << "syn match zarnAttribute \"\\$\\%(" << Join(w.attributes, "\\|", WithoutDollar)
      << "\\)\\>\" contained\n";
  out << "syn match zarnRegister \"\\<\\%(" << Join(w.registers, "\\|", [](auto& s) { return s; })
      << "\\|[RP]\\d\\{1,5}\\)\\>\" contained\n";
  out << "syn match zarnNumber \"\\<\\d\\+\\>\" contained\n"
         "syn match zarnNumber \">[0-9A-F]\\+\" contained\n"
         "syn match zarnNumber \"?[01]\\+\" contained\n"
         "syn region zarnString start=\"'\" skip=\"''\" end=\"'\" oneline contained\n"
         "\n"
         "hi def link zarnInstruction Statement\n"
         "hi def link zarnDirective PreProc\n"
         "hi def link zarnMacroDirective Macro\n"
         "hi def link zarnAttribute Special\n"
         "hi def link zarnRegister Identifier\n"
         "hi def link zarnLabel Label\n"
         "hi def link zarnNumber Number\n"
         "hi def link zarnString String\n"
         "hi def link zarnComment Comment\n"
         "hi def link zarnTrailingComment Comment\n"
         "\n"
         "let b:current_syntax = \"zarnasm\"\n";
}

/// The Vim file type detection: every *.asm file is a zarnasm file. It sets the
/// file type (rather than setfiletype) so that it wins over Vim's own detection of
/// *.asm, which runs first.
void WriteVimDetection(std::ostream& out) {
  out << "\" Vim file type detection for the zarnasm assembly language\n"
         "\" Generated by tools/gen_highlighting; do not edit.\n"
         "\" Install: copy to ~/.vim/ftdetect/, and syntax/zarnasm.vim to ~/.vim/syntax/.\n"
         "au BufRead,BufNewFile *.asm set filetype=zarnasm\n";
}

/// `text` as the body of a JSON string.
std::string JsonString(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

/// A pattern of the grammar: a name and a match, or a match whose numbered groups
/// get a name or the patterns of a repository entry.
struct Capture {
  int group;
  std::string_view name;     // a scope name, or empty
  std::string_view include;  // a repository entry, or empty
};

void JsonMatch(std::ostream& out, std::string_view indent, std::string_view name,
               const std::string& match, const std::vector<Capture>& captures, bool last) {
  out << indent << "{\n";
  if (!name.empty()) out << indent << "  \"name\": \"" << name << ".zarnasm\",\n";
  out << indent << "  \"match\": \"" << JsonString(match) << "\"" << (captures.empty() ? "" : ",")
      << "\n";
  if (!captures.empty()) {
    out << indent << "  \"captures\": {\n";
    for (std::size_t i = 0; i < captures.size(); ++i) {
      const Capture& c = captures[i];
      out << indent << "    \"" << c.group << "\": { ";
      if (!c.name.empty()) {
        out << "\"name\": \"" << c.name << ".zarnasm\" }";
      } else {
        out << "\"patterns\": [{ \"include\": \"#" << c.include << "\" }] }";
      }
      out << (i + 1 < captures.size() ? ",\n" : "\n");
    }
    out << indent << "  }\n";
  }
  out << indent << "}" << (last ? "\n" : ",\n");
}

void WriteTextMate(std::ostream& out, const Words& w) {
  using namespace fields;
  out << "{\n"
         "  \"name\": \"zarnasm\",\n"
         "  \"scopeName\": \"source.zarnasm\",\n"
         "  \"fileTypes\": [\"asm\"],\n"
         "  \"comment\": \"Generated by tools/gen_highlighting from the assembler's tables; do "
         "not edit.\",\n"
         "  \"patterns\": [\n";
  constexpr std::string_view kItem = "    ";
  JsonMatch(out, kItem, "comment.line.asterisk", S(kCommentLine), {}, false);
  JsonMatch(out, kItem, "", BareStatement(w),
            {{1, "entity.name.label", ""}, {2, "", "mnemonic"}, {3, "comment.line", ""}}, false);
  JsonMatch(out, kItem, "", Statement(),
            {{1, "entity.name.label", ""},
             {2, "", "mnemonic"},
             {3, "", "operands"},
             {4, "comment.line", ""}},
            false);
  JsonMatch(out, kItem, "", LabelLine(), {{1, "entity.name.label", ""}}, true);
  out << "  ],\n"
         "  \"repository\": {\n"
         "    \"mnemonic\": {\n"
         "      \"patterns\": [\n";
  constexpr std::string_view kEntry = "        ";
  JsonMatch(out, kEntry, "keyword.control.macro", Word(w.macroDirectives), {}, false);
  JsonMatch(out, kEntry, "keyword.other.directive", Word(w.directives), {}, false);
  JsonMatch(out, kEntry, "keyword.mnemonic", Word(w.instructions), {}, true);
  out << "      ]\n"
         "    },\n"
         "    \"operands\": {\n"
         "      \"patterns\": [\n";
  JsonMatch(out, kEntry, "string.quoted.single", S(kString), {}, false);
  JsonMatch(out, kEntry, "support.constant.attribute", Word(w.attributes), {}, false);
  JsonMatch(out, kEntry, "variable.language.register",
            S(kWordStart) + "(?:" + Alternatives(w.registers) + "|" + S(kRegisterNumbered) + ")" +
                S(kWordEnd),
            {}, false);
  JsonMatch(out, kEntry, "constant.numeric.hex", S(kHexNumber), {}, false);
  JsonMatch(out, kEntry, "constant.numeric.binary", S(kBinaryNumber), {}, false);
  JsonMatch(out, kEntry, "constant.numeric.decimal", S(kDecimalNumber), {}, true);
  out << "      ]\n"
         "    }\n"
         "  }\n"
         "}\n";
}

/// The words as a JavaScript array literal body (no word holds a quote or backslash).
std::string JsWords(const std::vector<std::string>& words) {
  return Join(words, ", ", [](const std::string& word) { return "\"" + word + "\""; });
}

/// A CodeMirror 6 stream parser (an ES module with no imports): the same words and
/// the same fields as the TextMate grammar, with CodeMirror's token names. The state
/// is the field the next text belongs to, so that what follows the operand field (or
/// a mnemonic that reads no operand) is a comment.
void WriteCodeMirror(std::ostream& out, const Words& w) {
  out << "// CodeMirror stream parser of the zarnasm assembly language.\n"
         "// Generated by tools/gen_highlighting from the assembler's tables; do not edit.\n"
         "const instructions = new Set(["
      << JsWords(w.instructions) << "]);\n"
      << "const directives = new Set([" << JsWords(w.directives) << "]);\n"
      << "const macroDirectives = new Set([" << JsWords(w.macroDirectives) << "]);\n"
      << "const attributes = new Set([" << JsWords(w.attributes) << "]);\n"
      << "const registers = new Set([" << JsWords(w.registers) << "]);\n"
      << "const bare = new Set([" << JsWords(w.bare) << "]);\n";
  out << "const wordChar = /[A-Z0-9$;]/;\n"
         "// The fields of a statement, in the order they come.\n"
         "const LABEL = 0, MNEMONIC = 1, OPERANDS = 2, COMMENT = 3;\n"
         "\n"
         "export const zarnasm = {\n"
         "  name: \"zarnasm\",\n"
         "  startState: () => ({ field: LABEL, operandSeen: false }),\n"
         "  token(stream, state) {\n"
         "    if (stream.sol()) {\n"
         "      state.field = LABEL;\n"
         "      state.operandSeen = false;\n"
         "      if (stream.peek() === \"*\") {\n"
         "        stream.skipToEnd();\n"
         "        return \"comment\";\n"
         "      }\n"
         "      if (stream.match(/^[^ \\t]+/)) {\n"
         "        state.field = MNEMONIC;\n"
         "        return /^[A-Z$;][A-Z0-9$;]*$/.test(stream.current()) ? \"labelName\" : null;\n"
         "      }\n"
         "    }\n"
         "    if (stream.eatSpace()) {\n"
         "      if (state.field === LABEL) state.field = MNEMONIC;\n"
         "      // A blank after the operands ends them.\n"
         "      if (state.field === OPERANDS && state.operandSeen) state.field = COMMENT;\n"
         "      return null;\n"
         "    }\n"
         "    if (state.field === COMMENT) {\n"
         "      stream.skipToEnd();\n"
         "      return \"comment\";\n"
         "    }\n"
         "    if (state.field === MNEMONIC) {\n"
         "      stream.match(/^[^ \\t]+/);\n"
         "      const text = stream.current();\n"
         "      state.field = bare.has(text) ? COMMENT : OPERANDS;\n"
         "      if (macroDirectives.has(text)) return \"macroName\";\n"
         "      if (directives.has(text)) return \"keyword\";\n"
         "      if (instructions.has(text)) return \"operatorKeyword\";\n"
         "      return null;\n"
         "    }\n"
         "    state.operandSeen = true;\n"
         "    const before = stream.pos === 0 ? \"\" : stream.string.charAt(stream.pos - 1);\n"
         "    if (stream.peek() === \"'\") {\n"
         "      stream.match(/^'(?:[^']|'')*'?/);\n"
         "      return \"string\";\n"
         "    }\n"
         "    if (stream.match(/^>[0-9A-F]+/) || stream.match(/^\\?[01]+/)) return \"number\";\n"
         "    if (!wordChar.test(before)) {\n"
         "      const word = stream.match(/^[A-Z0-9$;]+/);\n"
         "      if (word) {\n"
         "        const text = word[0];\n"
         "        if (attributes.has(text)) return \"attributeName\";\n"
         "        if (registers.has(text) || /^[RP][0-9]{1,5}$/.test(text)) return "
         "\"variableName.special\";\n"
         "        if (/^[0-9]+$/.test(text)) return \"number\";\n"
         "        return null;\n"
         "      }\n"
         "    }\n"
         "    stream.next();\n"
         "    return null;\n"
         "  },\n"
         "};\n";
}

}  // namespace
}  // namespace zarn

int main(int argc, char** argv) {
  const std::string format = argc == 2 ? argv[1] : "";
  const zarn::Words words = zarn::CollectWords();
  if (format == "vim") {
    zarn::WriteVim(std::cout, words);
  } else if (format == "vim-ftdetect") {
    zarn::WriteVimDetection(std::cout);
  } else if (format == "textmate") {
    zarn::WriteTextMate(std::cout, words);
  } else if (format == "codemirror") {
    zarn::WriteCodeMirror(std::cout, words);
  } else {
    std::cerr << "usage: gen_highlighting vim|vim-ftdetect|textmate|codemirror\n";
    return 2;
  }
  return 0;
}
