#!/usr/bin/env bash
# The committed editor syntax files are exactly what the generator writes from the
# assembler's tables now. After a change to the tables, regenerate them with
#   build/gen_highlighting vim > editors/vim/syntax/zarnasm.vim
#   build/gen_highlighting textmate > editors/textmate/zarnasm.tmLanguage.json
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
check textmate editors/textmate/zarnasm.tmLanguage.json

# A few words every grammar must hold, so that an empty table cannot pass.
for word in MOVD TRAP EQU MLIB ENDIF UNDF; do
  for file in editors/vim/syntax/zarnasm.vim editors/textmate/zarnasm.tmLanguage.json; do
    grep -q "$word" "$repo/$file" || { echo "FAIL $file lacks $word"; failed=1; }
  done
done

# The grammar is JSON and every pattern a regular expression (Python's syntax is
# close enough to the editors' for the constructs used here).
if command -v python3 >/dev/null; then
  python3 - "$repo/editors/textmate/zarnasm.tmLanguage.json" <<'PY' || failed=1
import json, re, sys
grammar = json.load(open(sys.argv[1]))
for pattern in grammar["patterns"]:
    try:
        re.compile(pattern["match"])
    except re.error as e:
        sys.exit("FAIL pattern %s: %s" % (pattern["name"], e))
PY
else
  echo "python3 not found: the grammar's JSON and patterns are not checked"
fi

[ "$failed" = 0 ] && echo "ok   editor syntax files match the assembler's tables"
exit $failed
