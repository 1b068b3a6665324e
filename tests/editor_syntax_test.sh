#!/usr/bin/env bash
# The committed editor files are exactly what the generator writes from the
# assembler's tables now, and both grammars colour the fields of a statement as
# tests/data/editors/fields.colours says, comments after the operands included:
# Vim as a user's vimrc loads it (with the file type detection), the TextMate grammar
# through a small tokenizer of its match and capture rules. After a change to the
# tables, regenerate the files with
#   build/gen_highlighting vim > editors/vim/syntax/zarnasm.vim
#   build/gen_highlighting vim-ftdetect > editors/vim/ftdetect/zarnasm.vim
#   build/gen_highlighting textmate > editors/textmate/zarnasm.tmLanguage.json
#   cp editors/textmate/zarnasm.tmLanguage.json editors/vscode/syntaxes/
#
#   tests/editor_syntax_test.sh REPO_DIR GEN_HIGHLIGHTING
set -uo pipefail
repo=${1:?usage: editor_syntax_test.sh REPO_DIR GEN_HIGHLIGHTING}
generator=${2:?usage: editor_syntax_test.sh REPO_DIR GEN_HIGHLIGHTING}
failed=0

check() {
  local format=$1 file=$2 generated
  if ! generated=$("$generator" "$format"); then
    echo "FAIL gen_highlighting $format failed"
    failed=1
    return
  fi
  if ! diff -u "$repo/$file" <(printf '%s\n' "$generated") >/dev/null; then
    echo "FAIL $file differs from 'gen_highlighting $format':"
    diff -u "$repo/$file" <(printf '%s\n' "$generated") | head -20 | sed 's/^/    /'
    failed=1
  fi
}

check vim editors/vim/syntax/zarnasm.vim
check vim-ftdetect editors/vim/ftdetect/zarnasm.vim
check textmate editors/textmate/zarnasm.tmLanguage.json
check textmate editors/vscode/syntaxes/zarnasm.tmLanguage.json

# A few words every grammar must hold, so that an empty table cannot pass.
for word in MOVD TRAP EQU MLIB ENDIF UNDF; do
  for file in editors/vim/syntax/zarnasm.vim editors/textmate/zarnasm.tmLanguage.json; do
    grep -q "$word" "$repo/$file" || { echo "FAIL $file lacks $word"; failed=1; }
  done
done

sample="$repo/tests/data/editors/fields.asm"
expected="$repo/tests/data/editors/fields.colours"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Vim, installed as the README says, after the usual "filetype plugin indent on":
# the file type of an .asm file and the colour of every character of the sample
# (one letter per highlight group, a blank for a blank).
if command -v vim >/dev/null; then
  mkdir -p "$work/home/.vim/syntax" "$work/home/.vim/ftdetect"
  cp "$repo/editors/vim/syntax/zarnasm.vim" "$work/home/.vim/syntax/"
  cp "$repo/editors/vim/ftdetect/zarnasm.vim" "$work/home/.vim/ftdetect/"
  printf 'set nocompatible\nfiletype plugin indent on\nsyntax on\n' >"$work/home/.vimrc"
  cat >"$work/probe.vim" <<'VIM'
let s:codes = {'Comment': 'c', 'zarnInstruction': 'i', 'zarnDirective': 'd',
      \ 'zarnMacroDirective': 'm', 'zarnAttribute': 'a', 'zarnRegister': 'r',
      \ 'zarnLabel': 'l', 'zarnNumber': 'n', 'zarnString': 's'}
let s:out = ['filetype=' . &filetype]
for s:l in range(1, line('$'))
  let s:text = getline(s:l)
  let s:mask = ''
  for s:c in range(1, len(s:text))
    let s:id = synID(s:l, s:c, 1)
    let s:name = synIDattr(synIDtrans(s:id), 'name') ==# 'Comment' ? 'Comment' : synIDattr(s:id, 'name')
    let s:mask .= s:text[s:c - 1] =~# '[ \t]' ? ' ' : get(s:codes, s:name, '.')
  endfor
  call add(s:out, s:mask)
endfor
call writefile(s:out, $PROBE_OUT)
qall!
VIM
  cp "$sample" "$work/fields.asm"
  (cd "$work" && HOME="$work/home" PROBE_OUT="$work/vim.out" timeout 60 \
    vim -N -u "$work/home/.vimrc" -i NONE -es -S "$work/probe.vim" fields.asm </dev/null >/dev/null 2>&1)
  if [ "$(head -n 1 "$work/vim.out" 2>/dev/null)" != "filetype=zarnasm" ]; then
    fail_line=$(head -n 1 "$work/vim.out" 2>/dev/null)
    echo "FAIL Vim with ftdetect/zarnasm.vim installed gives an .asm file '${fail_line:-no answer}'"
    failed=1
  fi
  if ! diff -u "$expected" <(tail -n +2 "$work/vim.out") >"$work/vim.diff"; then
    echo "FAIL Vim colours the sample otherwise than $expected:"
    sed 's/^/    /' "$work/vim.diff" | head -30
    failed=1
  fi
else
  echo "vim not found: the Vim file type and colours are not checked"
fi

# The TextMate grammar: JSON, every pattern a regular expression (Python's syntax is
# close enough to the editors' for the constructs used), and the colours of the
# sample as an editor tokenizes it: at each position the earliest match of the
# patterns, the first listed on a tie; a capture gets a name or is tokenized again
# with the patterns of a repository entry, within the captured text.
if command -v python3 >/dev/null; then
  python3 - "$repo/editors/textmate/zarnasm.tmLanguage.json" "$sample" "$expected" <<'PY' || failed=1
import json, re, sys
grammar = json.load(open(sys.argv[1]))
codes = [("comment.", "c"), ("keyword.mnemonic", "i"), ("keyword.other.directive", "d"),
         ("keyword.control.macro", "m"), ("support.constant.attribute", "a"),
         ("variable.language.register", "r"), ("entity.name.label", "l"),
         ("constant.numeric.", "n"), ("string.", "s")]

def compiled(rules):
    out = []
    for rule in rules:
        if "include" in rule:
            out.extend(compiled(grammar["repository"][rule["include"][1:]]["patterns"]))
            continue
        try:
            out.append((re.compile(rule["match"]), rule))
        except re.error as e:
            sys.exit("FAIL pattern %s: %s" % (rule.get("name", rule["match"]), e))
    return out

top = compiled(grammar["patterns"])
for name, entry in grammar.get("repository", {}).items():
    compiled(entry["patterns"])

def paint(mask, start, end, scope):
    for code in codes:
        if scope.startswith(code[0]):
            for k in range(start, end):
                mask[k] = code[1]
            return

def tokenize(line, rules, start, end, mask):
    pos = start
    while pos < end:
        best = None
        for regex, rule in rules:
            m = regex.search(line, pos, end)
            if m and (best is None or m.start() < best[0].start()):
                best = (m, rule)
        if best is None or best[0].end() == best[0].start():
            return
        m, rule = best
        if "name" in rule:
            paint(mask, m.start(), m.end(), rule["name"])
        for group, capture in rule.get("captures", {}).items():
            g = int(group)
            if m.start(g) < 0:
                continue
            if "name" in capture:
                paint(mask, m.start(g), m.end(g), capture["name"])
            else:
                tokenize(line, compiled(capture["patterns"]), m.start(g), m.end(g), mask)
        pos = m.end()

lines = open(sys.argv[2]).read().split("\n")[:-1]
wanted = open(sys.argv[3]).read().split("\n")[:-1]
bad = 0
for line, want in zip(lines, wanted):
    mask = ["."] * len(line)
    tokenize(line, top, 0, len(line), mask)
    got = "".join(" " if c in " \t" else k for c, k in zip(line, mask))
    if got != want:
        print("FAIL the TextMate grammar colours %r\n    as       %r\n    expected %r" % (line, got, want))
        bad = 1
sys.exit(bad)
PY
else
  echo "python3 not found: the TextMate grammar is not checked"
fi

[ "$failed" = 0 ] && echo "ok   editor syntax files match the assembler's tables"
exit $failed
