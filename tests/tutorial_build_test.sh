#!/usr/bin/env bash
# The tutorial's project in examples/tutorial built with make: the ROM image, the
# make rules that -MD wrote, nothing done a second time, and a rebuild of exactly
# the modules that read a changed COPY or library file. The files shown in
# docs/tutorial.md are the files of the project.
#
#   tests/tutorial_build_test.sh REPO_DIR ZARNASM ZARNLINK
set -uo pipefail
repo=${1:?usage: tutorial_build_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnasm=${2:?usage: tutorial_build_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnlink=${3:?usage: tutorial_build_test.sh REPO_DIR ZARNASM ZARNLINK}
failed=0
fail() { echo "FAIL $*"; failed=1; }

# Every block in the tutorial introduced by a line "`examples/tutorial/PATH`:" is
# that file, line for line.
doc="$repo/docs/tutorial.md"
shown=0
while IFS= read -r path; do
  shown=$((shown + 1))
  block=$(awk -v want="\`$path\`:" '
    $0 == want { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$doc")
  if [ "$block" != "$(cat "$repo/$path")" ]; then
    fail "the block of $path in docs/tutorial.md differs from the file"
  fi
done < <(sed -n 's/^`\(examples\/tutorial\/[^`]*\)`:$/\1/p' "$doc")
[ "$shown" -ge 6 ] || fail "docs/tutorial.md shows only $shown files of examples/tutorial"

if ! command -v make >/dev/null; then
  echo "make not found: the tutorial's project is not built"
  exit $failed
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$repo/examples/tutorial/." "$work"
cd "$work" || exit 1
export SOURCE_DATE_EPOCH=1798282800  # outputs that differ only where the sources do
build() { make -s ZARNASM="$zarnasm" ZARNLINK="$zarnlink" "$@" 2>&1; }
newer() { [ "$1" -nt "$2" ]; }

out=$(build) || fail "make failed: $out"
[ -s rom.hex ] || fail "no rom.hex"
[ "$(tail -n 1 rom.hex)" = ":00000001FF" ] || fail "rom.hex does not end with the end record"
expected_main='out/main.mpo: src/main.asm \
 include/board.inc \
 lib/macros/mcmlist \
 lib/macros/mcprint

include/board.inc:

lib/macros/mcmlist:

lib/macros/mcprint:'
[ "$(cat out/main.d)" = "$expected_main" ] || fail "out/main.d is: $(cat out/main.d)"
expected_io='out/io.mpo: src/io.asm \
 include/board.inc

include/board.inc:'
[ "$(cat out/io.d)" = "$expected_io" ] || fail "out/io.d is: $(cat out/io.d)"

build -q || fail "a second make would do something"

# Each example puts TITL first, so that page 1 of its listing has the title.
title() { sed -n 2p "$1" | sed 's/  *PAGE 0001$//'; }
[ "$(title out/main.lst)" = "TUTORIAL MAIN PROGRAM" ] || fail "page 1 of main.lst: $(title out/main.lst)"
[ "$(title out/io.lst)" = "TUTORIAL CONSOLE OUTPUT" ] || fail "page 1 of io.lst: $(title out/io.lst)"
mkdir demo && cp "$repo"/examples/*.asm demo/
(cd demo && "$zarnasm" -q -l demo.lst -o demo.mpo demo.asm) || fail "examples/demo.asm does not assemble"
[ "$(title demo/demo.lst)" = "TABLE SUM DEMONSTRATION" ] || fail "page 1 of demo.lst: $(title demo/demo.lst)"

# Everything back to one old time, so that a file touched now is newer than every
# output, whatever the resolution of the clock; a file rebuilt after that is newer
# than the Makefile.
age() { find . -type f -exec touch -d @1000000000 {} +; }
rebuilt() { [ "$1" -nt Makefile ]; }

age
build -q || fail "make sees work to do after the files were aged"
touch lib/macros/mcprint
out=$(build) || fail "make after changing the macro failed: $out"
rebuilt out/main.mpo || fail "main.mpo was not rebuilt after its library macro changed"
rebuilt out/io.mpo && fail "io.mpo was rebuilt though it uses no library"
rebuilt rom.hex || fail "rom.hex was not linked again after the macro changed"

age
cp out/main.mpo main.before
cp out/io.mpo io.before
sed -i 's/^LEDS   EQU  P6 /LEDS   EQU  P5 /' include/board.inc
touch include/board.inc
out=$(build) || fail "make after changing the COPY file failed: $out"
rebuilt out/main.mpo || fail "main.mpo was not rebuilt after board.inc changed"
rebuilt out/io.mpo || fail "io.mpo was not rebuilt after board.inc changed"
rebuilt rom.hex || fail "rom.hex was not linked again after board.inc changed"
cmp -s out/main.mpo main.before && fail "main.mpo did not change with the LED port"
cmp -s out/io.mpo io.before || fail "io.mpo changed though its code did not"

# A removed COPY file is no make error thanks to -MP; the assembler stops at it and
# leaves no object.
age
rm include/board.inc
out=$(build) && fail "the build passed without board.inc"
case $out in
  *"src/main.asm:4:13: fatal error: COPY FILE OPEN ERROR 'board.inc': No such file or directory"*) ;;
  *) fail "no diagnostic for the missing COPY file: $out" ;;
esac
[ -e out/main.mpo ] && fail "an object was left after the fatal error"

# The object of an assembly with errors is not taken as up to date: the next make
# fails again instead of linking it.
cp "$repo/examples/tutorial/include/board.inc" include/
age
sed -i '1a\       BOGUS' src/io.asm
build >/dev/null && fail "the build passed with an error in io.asm"
out=$(build) && fail "a second make linked the object of the failed assembly: $out"

[ "$failed" = 0 ] && echo "ok   the tutorial builds, and rebuilds what a changed file needs"
exit $failed
