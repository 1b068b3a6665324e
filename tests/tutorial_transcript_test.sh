#!/usr/bin/env bash
# The tutorial typed as a newcomer types it (tests/run_transcript.sh): in a fresh
# home folder, with only the system's programs on PATH, from a top folder that
# holds the build (as after the README's build command) and the examples. Its `sh`
# blocks (the install step, the copy of the project) are run as they stand and
# every command of its `console` blocks must print what the tutorial shows. At the
# end the programs are installed in ~/.local/bin and the project folder holds
# exactly the files it was copied with.
#
#   tests/tutorial_transcript_test.sh REPO_DIR BUILD_DIR
set -uo pipefail
repo=${1:?usage: tutorial_transcript_test.sh REPO_DIR BUILD_DIR}
build=${2:?usage: tutorial_transcript_test.sh REPO_DIR BUILD_DIR}
doc="$repo/docs/tutorial.md"
failed=0
fail() { echo "FAIL $*"; failed=1; }

if ! command -v make >/dev/null; then
  echo "make not found: the tutorial is not followed"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/top/examples" "$work/home"
ln -s "$(cd "$build" && pwd)" "$work/top/build"
cp -R "$repo/examples/tutorial" "$work/top/examples/"
# What a build in the repository's own copy may have left is not part of the project.
(cd "$work/top/examples/tutorial" && rm -rf out rom.hex rom.map ./*.lst ./*.mpo)
project_files=$(cd "$work/top/examples/tutorial" && find . -type f | sort)

# Only the system's programs: zarnasm and zarnlink must come from the install step.
system_path=/usr/bin:/bin
cmake_dir=$(dirname "$(command -v cmake)")
case ":$system_path:" in *":$cmake_dir:"*) ;; *) system_path="$cmake_dir:$system_path" ;; esac
out=$(env -i HOME="$work/home" PATH="$system_path" LANG=C LC_ALL=C TERM=dumb \
  bash "$(dirname "$0")/run_transcript.sh" "$doc" "$work/top")
status=$?
printf '%s\n' "$out" | grep -v '^ran '
[ "$status" = 0 ] || failed=1
count=$(printf '%s\n' "$out" | sed -n 's/^ran \([0-9]*\) commands$/\1/p')
[ "${count:-0}" -ge 6 ] || fail "docs/tutorial.md has only ${count:-0} console commands"
grep -q '^cmake --install build' "$doc" || fail "docs/tutorial.md has no install step"

for program in zarnasm zarnlink; do
  [ -x "$work/home/.local/bin/$program" ] || fail "the install step put no $program in ~/.local/bin"
done
if [ -d "$work/home/tutorial" ]; then
  left=$(cd "$work/home/tutorial" && find . -type f | sort)
  [ "$left" = "$project_files" ] ||
    fail "after make clean the project holds: $(diff <(echo "$project_files") <(echo "$left") | tr '\n' ' ')"
else
  fail "the tutorial's project is not in ~/tutorial"
fi

[ "$failed" = 0 ] && echo "ok   the tutorial's $count commands print what it shows"
exit $failed
