#!/usr/bin/env bash
# cmake --install into a fresh prefix: both programs (which run from there), every
# man page, every chapter of the user's guide and the licence, and under
# share/zarnasm/ the editor files and the examples.
#
#   tests/install_test.sh REPO_DIR BUILD_DIR
set -uo pipefail
repo=${1:?usage: install_test.sh REPO_DIR BUILD_DIR}
build=${2:?usage: install_test.sh REPO_DIR BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0

if ! out=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
  echo "FAIL cmake --install failed:"
  echo "$out" | sed 's/^/    /'
  exit 1
fi

expected=(bin/zarnasm bin/zarnlink bin/zarndis)
for page in "$repo"/man/*.1; do expected+=("share/man/man1/$(basename "$page")"); done
for chapter in "$repo"/docs/*.md; do expected+=("share/doc/zarnasm/$(basename "$chapter")"); done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || { echo "FAIL $file is not installed"; failed=1; }
done
expected+=(share/doc/zarnasm/LICENSE)
# The editor files and the examples, as they are in the repository.
while IFS= read -r file; do
  expected+=("share/zarnasm/$file")
done < <(cd "$repo" && find editors examples -type f ! -name '*.mpo' ! -name '*.MPO' ! -name '*.lst' \
  ! -name '*.LST' ! -name '*.hex' ! -name '*.map' ! -name '*.d' ! -name '*.DAT' ! -path '*/tutorial/out/*' |
  sort)
for required in share/man/man1/zarnasm.1 share/doc/zarnasm/guide.md share/doc/zarnasm/tutorial.md; do
  [ -f "$prefix/$required" ] || { echo "FAIL $required is not installed"; failed=1; }
done

for program in zarnasm zarnlink zarndis; do
  if [ ! -x "$prefix/bin/$program" ] || ! "$prefix/bin/$program" --version >/dev/null 2>&1; then
    echo "FAIL the installed $program does not run"
    failed=1
  fi
done
# The installed man page is the one in the repository.
cmp -s "$repo/man/zarnasm.1" "$prefix/share/man/man1/zarnasm.1" ||
  { echo "FAIL the installed zarnasm.1 differs"; failed=1; }
cmp -s "$repo/LICENSE" "$prefix/share/doc/zarnasm/LICENSE" ||
  { echo "FAIL the installed LICENSE differs"; failed=1; }
for file in editors/vim/syntax/zarnasm.vim editors/vim/ftdetect/zarnasm.vim editors/vscode/package.json \
  examples/demo.asm examples/tutorial/Makefile; do
  cmp -s "$repo/$file" "$prefix/share/zarnasm/$file" || { echo "FAIL share/zarnasm/$file is not $file"; failed=1; }
done
# Nothing but those: no output of an example built in the tree.
extra=$(cd "$prefix/share/zarnasm" && find . -type f | sed 's|^\./||' | while IFS= read -r f; do
  [ -f "$repo/$f" ] || echo "$f"
done)
[ -z "$extra" ] || { echo "FAIL installed but not in the repository: $extra"; failed=1; }

[ "$failed" = 0 ] && echo "ok   ${#expected[@]} files installed under the prefix"
exit $failed
