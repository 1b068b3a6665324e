// Source formatting for the editor: labels, mnemonics, operands and comments put in
// the columns the guide writes them in (1, 8, 15 and 31), without changing what the
// assembler reads. Only blanks between fields change, and only where the assembler
// takes any run of blanks as one: a line inside a macro definition, a macro call's
// operands and comment, a comment line, and a line that would grow past the columns
// the assembler reads stay as they are.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace zarn::lsp {

inline constexpr int kMnemonicColumn = 8;
inline constexpr int kOperandColumn = 15;
inline constexpr int kCommentColumn = 31;

/// `text` formatted; `macros` are the macro names the assembly knows (a statement
/// naming one is a call), `callLines` the 1-based lines that are macro calls.
std::string FormatSource(std::string_view text, const std::set<std::string>& macros,
                         const std::set<int>& callLines);

}  // namespace zarn::lsp
