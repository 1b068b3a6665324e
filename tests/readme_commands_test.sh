#!/usr/bin/env bash
# The two commands of the README's set-up, as typed, in a fresh copy of the tree: the
# first, then the second, and the other way round. Each must start at the top of the
# tree and end there. cmake and ctest are replaced by stand-ins that fail unless they
# run at the top of the copy (where CMakeLists.txt is) and that put the programs
# built for this test suite under build/, so the test costs no build; zarnasm and
# zarnlink then really assemble and link the example.
#
#   tests/readme_commands_test.sh REPO_DIR ZARNASM ZARNLINK
set -uo pipefail
repo=${1:?usage: readme_commands_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnasm=${2:?usage: readme_commands_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnlink=${3:?usage: readme_commands_test.sh REPO_DIR ZARNASM ZARNLINK}
# Absolute, since they are linked to from elsewhere.
zarnasm=$(cd "$(dirname "$zarnasm")" && pwd)/$(basename "$zarnasm")
zarnlink=$(cd "$(dirname "$zarnlink")" && pwd)/$(basename "$zarnlink")
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The sh blocks of the section "Set-up", one command each.
mapfile -t commands < <(awk '
  /^## / { inside = ($0 == "## Set-up") }
  inside && /^```sh$/ { block = 1; next }
  block && /^```$/ { block = 0; next }
  block { print }' "$repo/README.md")
[ "${#commands[@]}" = 2 ] || { echo "FAIL the README's set-up has ${#commands[@]} commands, not 2"; exit 1; }
case ${commands[0]} in *zarnlink*) ;; *) fail "the first command links nothing: ${commands[0]}" ;; esac
case ${commands[1]} in *ctest*) ;; *) fail "the second command runs no tests: ${commands[1]}" ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in cmake ctest; do
  cat >"$work/bin/$tool" <<EOF
#!/usr/bin/env bash
# A stand-in for $tool: the README's commands must reach it at the top of the tree.
[ -f CMakeLists.txt ] && [ -d examples ] || { echo "$tool run in \$PWD, not at the top of the tree" >&2; exit 1; }
echo "$tool \$*" >>"$work/calls"
if [ "$tool" = cmake ] && [ "\$1" = --build ]; then
  ln -sf "$zarnasm" "\$2/zarnasm" && ln -sf "$zarnlink" "\$2/zarnlink"
elif [ "$tool" = cmake ]; then
  mkdir -p build
fi
EOF
  chmod +x "$work/bin/$tool"
done

# Runs the commands in the order given, in one shell, in a fresh copy of the tree;
# the last line of the output is where the shell stood at the end.
run_in_order() {
  local name=$1
  shift
  local tree="$work/$name"
  mkdir "$tree"
  # What a run in the repository leaves (the files .gitignore names) is not copied.
  tar -C "$repo" --exclude='./build*' --exclude=./.git --exclude='./$TEMP.DAT' \
    --exclude='./$NLIB.DAT' --exclude='./examples/*.'{hex,lst,mpo,d,LST,MPO,DAT} -cf - . |
    tar -C "$tree" -xf -
  : >"$work/calls"
  local script="set -e"
  for i in "$@"; do script+=$'\n'"${commands[$i]}"; done
  script+=$'\n'"pwd"
  local out
  if ! out=$(cd "$tree" && PATH="$work/bin:$PATH" SOURCE_DATE_EPOCH=1798282800 bash -c "$script" 2>&1); then
    fail "$name: the commands failed: $out"
    return
  fi
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "$tree" ] ||
    fail "$name: the commands end in $(printf '%s\n' "$out" | tail -n 1), not at the top"
  grep -q "^ctest --test-dir build" "$work/calls" || fail "$name: ctest was not run on build"
  [ "$(tail -n 1 "$tree/examples/demo.hex" 2>/dev/null)" = ":00000001FF" ] ||
    fail "$name: no examples/demo.hex ending with the end record"
  for f in demo.lst conio.lst; do [ -s "$tree/examples/$f" ] || fail "$name: no examples/$f"; done
  # Option mode leaves no scratch files, at the top or beside the example.
  for f in '$TEMP.DAT' '$NLIB.DAT' 'examples/$TEMP.DAT' 'examples/$NLIB.DAT'; do
    [ -e "$tree/$f" ] && fail "$name: $f was left"
  done
}

run_in_order "build-then-test" 0 1
run_in_order "test-then-build" 1 0

[ "$failed" = 0 ] && echo "ok   the README's set-up commands run in either order from the top of the tree"
exit $failed
