// An image to source lines: which bytes are code, which data, the labels, and the
// lines in the assembler's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dis/decoder.h"
#include "dis/image.h"
#include "dis/info.h"

namespace zarn::dis {

/// How the image is read, beside what the info and symbol files say.
struct Settings {
  std::vector<std::uint16_t> entries;  // --entry, in the order given
  bool addresses = false;              // each line's address and bytes as a comment
  std::vector<std::string> header;     // the header comment, one text per line
};

/// One line of the output.
struct Line {
  enum class Kind : std::uint8_t {
    kComment,      // "*" and the text in `comment`
    kEquate,       // label EQU operands
    kOrigin,       // AORG
    kLabel,        // a label alone
    kInstruction,  // an instruction of `length` bytes
    kData,         // BYTE, DATA or TEXT
    kEnd,
  };
  Kind kind = Kind::kComment;
  std::uint32_t address = 0;
  int length = 0;  // the bytes the line gives, from `address` on
  std::string label;
  std::string mnemonic;
  std::string operands;
  std::string comment;  // after the operands
};

/// The lines and what they were made from.
struct Disassembly {
  std::vector<Line> lines;
  int instructions = 0;
  int labels = 0;  // automatic labels made
};

/// Disassembles `image`: traced from the entry points of `settings` and
/// `knowledge` and the code ranges when there are any, else swept from the lowest
/// address of each run.
Disassembly Disassemble(const Image& image, const Knowledge& knowledge, const Settings& settings,
                        const DecodeTable& table);

/// The source text, one text line per line.
std::string RenderSource(const std::vector<Line>& lines);

/// `line` as BYTE lines of the same bytes, carrying what the line said as their
/// comment, for a line that does not assemble to its bytes.
std::vector<Line> AsByteLines(const Line& line, const Image& image, bool addresses);

}  // namespace zarn::dis
