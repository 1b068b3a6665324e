#!/usr/bin/env bash
# The examples of the user's guide: every block introduced by a line
# "`examples/PATH`:" is that file, the guide's console transcripts (the vector and
# the data example) print what the guide shows when typed in a copy of examples/,
# and its make rule is the one zarnasm -M prints for the tutorial's main module.
#
#   tests/docs_examples_test.sh REPO_DIR ZARNASM ZARNLINK
set -uo pipefail
repo=${1:?usage: docs_examples_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnasm=${2:?usage: docs_examples_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnlink=${3:?usage: docs_examples_test.sh REPO_DIR ZARNASM ZARNLINK}
doc="$repo/docs/guide.md"
# Absolute, since they are linked to from elsewhere.
zarnasm=$(cd "$(dirname "$zarnasm")" && pwd)/$(basename "$zarnasm")
zarnlink=$(cd "$(dirname "$zarnlink")" && pwd)/$(basename "$zarnlink")
failed=0
fail() { echo "FAIL $*"; failed=1; }

shown=0
while IFS= read -r path; do
  shown=$((shown + 1))
  block=$(awk -v want="\`$path\`:" '
    $0 == want { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$doc")
  [ "$block" = "$(cat "$repo/$path")" ] || fail "the block of $path in docs/guide.md differs from the file"
done < <(sed -n 's/^`\(examples\/[^`]*\)`:$/\1/p' "$doc")
[ "$shown" -ge 2 ] || fail "docs/guide.md shows only $shown files of examples/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$zarnasm" "$work/bin/zarnasm"
ln -s "$zarnlink" "$work/bin/zarnlink"
cp -R "$repo/examples" "$work/examples"
out=$(PATH="$work/bin:$PATH" bash "$(dirname "$0")/run_transcript.sh" "$doc" "$work/examples")
status=$?
printf '%s\n' "$out" | grep -v '^ran '
[ "$status" = 0 ] || failed=1
count=$(printf '%s\n' "$out" | sed -n 's/^ran \([0-9]*\) commands$/\1/p')
[ "${count:-0}" -ge 6 ] || fail "docs/guide.md has only ${count:-0} console commands"

# The make rule under "Make rules".
rule=$(awk '/^\*\*Make rules\.\*\*/ { found = 1 }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$doc")
printed=$(cd "$work/examples/tutorial" && "$zarnasm" -M -I include -I lib -o out/main.mpo src/main.asm)
[ -n "$rule" ] && [ "$rule" = "$printed" ] ||
  fail "the guide's make rule is not what zarnasm -M prints: $(diff <(echo "$rule") <(echo "$printed") | tr '\n' ' ')"

[ "$failed" = 0 ] && echo "ok   the guide's examples assemble, link and print what it shows"
exit $failed
