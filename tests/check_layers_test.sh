#!/usr/bin/env bash
# The layer check on copies of src/: the tree as it is passes; each deliberate fault
# below fails the check, and the report names the offending file and include.
#
#   tests/check_layers_test.sh REPO_DIR
set -uo pipefail

repo=${1:?usage: check_layers_test.sh REPO_DIR}
check="$repo/tools/check_layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fresh_copy() {
  rm -rf "$work/src"
  cp -r "$repo/src" "$work/src"
}

# Puts `#include "$2"` before the first include of file $1 (relative to src/).
add_include() {
  mkdir -p "$(dirname "$work/src/$1")"
  [ -f "$work/src/$1" ] || printf '#include <string>\n' >"$work/src/$1"
  sed -i "0,/#include/s//#include \"${2//\//\\/}\"\\n#include/" "$work/src/$1"
}

# expect_fault NAME FILE INCLUDE TEXT: the check must fail and print TEXT.
expect_fault() {
  local name=$1 file=$2 include=$3 text=$4 out status
  fresh_copy
  add_include "$file" "$include"
  out=$(bash "$check" "$work/src" 2>&1)
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $status, expected 1 and a line with: $text"
    echo "$out" | sed 's/^/    /'
    failed=1
  else
    echo "ok   $name"
  fi
}

fresh_copy
if out=$(bash "$check" "$work/src" 2>&1); then
  echo "ok   the tree as it is: $out"
else
  echo "FAIL the tree as it is does not pass:"
  echo "$out" | sed 's/^/    /'
  failed=1
fi

expect_fault "inverted include" source/scanner.h driver/assembly.h \
  'upward include: src/source/scanner.h:'
expect_fault "inverted include closes a cycle" source/scanner.h driver/assembly.h \
  'the folders include each other in a cycle'
expect_fault "neighbour above" pass1/pass_one.cpp pass2/pass_two.h \
  'includes "pass2/pass_two.h" (pass2 is not below pass1)'
expect_fault "host includes a layer above" host/host.h services/text.h \
  'src/host/host.h:'
expect_fault "the linker uses an assembler layer" link/layer_probe.cpp tables/mnemonics.h \
  'src/link/layer_probe.cpp:1 includes "tables/mnemonics.h" (tables is not below link)'
expect_fault "a folder in no layer" extra/x.h host/host.h 'src/extra is in no layer'

exit $failed
