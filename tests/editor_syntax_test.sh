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

if command -v python3 >/dev/null; then
  python3 -c 'import json, sys; json.load(open(sys.argv[1]))' \
    "$repo/editors/textmate/zarnasm.tmLanguage.json" || { echo "FAIL the grammar is not JSON"; failed=1; }
fi

[ "$failed" = 0 ] && echo "ok   editor syntax files match the assembler's tables"
exit $failed
