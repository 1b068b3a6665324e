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

# fails_with NAME CHECK TEXT: the check script CHECK, run on the copy, must fail and
# print TEXT.
fails_with() {
  local name=$1 script=$2 text=$3 out status
  out=$(bash "$script" "$work/src" 2>&1)
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $status, expected 1 and a line with: $text"
    echo "$out" | sed 's/^/    /'
    failed=1
  else
    echo "ok   $name"
  fi
}

# expect_fault NAME FILE INCLUDE TEXT: with INCLUDE added to FILE the check must fail
# and print TEXT.
expect_fault() {
  fresh_copy
  add_include "$2" "$3"
  fails_with "$1" "$check" "$4"
}

fresh_copy
if out=$(bash "$check" "$work/src" 2>&1); then
  echo "ok   the tree as it is: $out"
else
  echo "FAIL the tree as it is does not pass:"
  echo "$out" | sed 's/^/    /'
  failed=1
fi

expect_fault "an include outside the graph" source/scanner.h driver/assembly.h \
  'include outside the graph: src/source/scanner.h:'
expect_fault "neighbour above" pass1/pass_one.cpp pass2/pass_two.h \
  'includes "pass2/pass_two.h" (pass1 does not use pass2)'
expect_fault "folders side by side" macro/macro_store.cpp listing/listing.h \
  'includes "listing/listing.h" (macro does not use listing)'
expect_fault "host includes a folder above" host/host.h services/text.h \
  'src/host/host.h:'
expect_fault "the linker uses an assembler folder" link/layer_probe.cpp tables/mnemonics.h \
  'src/link/layer_probe.cpp:1 includes "tables/mnemonics.h" (link does not use tables)'
expect_fault "a folder not in the graph" extra/x.h host/host.h 'src/extra is not in the graph'

# expect_graph_fault NAME SED TEXT: the check, its graph edited by SED, must fail on
# the tree as it is and print TEXT.
expect_graph_fault() {
  fresh_copy
  sed -E "$2" "$check" >"$work/check_layers"
  fails_with "$1" "$work/check_layers" "$3"
}

expect_graph_fault "a cycle in the graph" 's/^  \[source\]="([^"]*)"/  [source]="\1 driver"/' \
  'the graph in tools/check_layers has a cycle'
expect_graph_fault "a declared use no include makes" 's/^  \[macro\]="([^"]*)"/  [macro]="\1 listing"/' \
  'macro is declared to use listing, but no file of src/macro includes one of src/listing'

exit $failed
