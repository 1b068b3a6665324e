// The playground's highlighting, as gen_highlighting writes it from the assembler's
// tables, run over lines of source by CodeMirror's own stream reader.
//
// Environment (set by CTest): ZARN_REPO, ZARN_HIGHLIGHT_JS (the generated module).
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";

const { StringStream } = createRequire(join(process.env.ZARN_REPO, "web/package.json"))("@codemirror/language");
const { zarnasm } = await import(process.env.ZARN_HIGHLIGHT_JS);

/// The [text, token] pairs of one line (blanks and unstyled text left out).
function tokens(line) {
  const stream = new StringStream(line, 4, 2);
  const state = zarnasm.startState();
  const out = [];
  while (!stream.eol()) {
    const style = zarnasm.token(stream, state);
    assert.ok(stream.pos > stream.start, `the tokenizer moves on in ${JSON.stringify(line)}`);
    if (style) out.push([stream.current(), style]);
    stream.start = stream.pos;
  }
  return out;
}

test("the words of each table get their own token", () => {
  const cases = [
    ["LOOP   LDA  @TABLE(B)", [["LOOP", "labelName"], ["LDA", "operatorKeyword"], ["B", "variableName.special"]]],
    ["       MOVP A,P6", [["MOVP", "operatorKeyword"], ["A", "variableName.special"], ["P6", "variableName.special"]]],
    ["       EQU  >0D", [["EQU", "keyword"], [">0D", "number"]]],
    ["       BYTE ?0101,12", [["BYTE", "keyword"], ["?0101", "number"], ["12", "number"]]],
    ["       TEXT 'IT''S'", [["TEXT", "keyword"], ["'IT''S'", "string"]]],
    ["* CLR A in a comment", [["* CLR A in a comment", "comment"]]],
    ["       $IF  $UNDF(X)", [["$IF", "macroName"], ["$UNDF", "attributeName"]]],
    ["       MLIB 'MACROS'", [["MLIB", "keyword"], ["'MACROS'", "string"]]],
    // A name that merely holds a keyword is no keyword.
    ["       CALL @CLRX", [["CALL", "operatorKeyword"]]],
    // What follows the operand field, or a mnemonic that reads no operand, is a comment.
    ["START  PRINT GREET    text into R6:R7, CALL PUTS", [["START", "labelName"], ["text into R6:R7, CALL PUTS", "comment"]]],
    ["       TITL 'TWO WORDS'  then MOV A,B", [["TITL", "keyword"], ["'TWO WORDS'", "string"], ["then MOV A,B", "comment"]]],
    ["PUTSX  RETS   back to CALL R6", [["PUTSX", "labelName"], ["RETS", "operatorKeyword"], ["back to CALL R6", "comment"]]],
    ["\tMOV\t%>FF,B\tTAB then JMP", [["MOV", "operatorKeyword"], [">FF", "number"], ["B", "variableName.special"], ["TAB then JMP", "comment"]]],
    ["       $ENDIF  ends the IF", [["$ENDIF", "macroName"], ["ends the IF", "comment"]]],
  ];
  for (const [line, expected] of cases) assert.deepEqual(tokens(line), expected, line);
});

test("an unterminated string and odd characters end the line without a hang", () => {
  assert.deepEqual(tokens("       TEXT 'OPEN"), [["TEXT", "keyword"], ["'OPEN", "string"]]);
  assert.deepEqual(tokens("\u00e9\t#!"), []);
});
