#!/usr/bin/env bash
# The tutorial typed as a newcomer types it: in a fresh home folder, with only the
# system's programs on PATH, from a top folder that holds the build (as after the
# README's build command) and the examples. Every `sh` block of docs/tutorial.md is
# run as it stands (the install step, the copy of the project); every `console`
# block holds "$ COMMAND" lines, each followed by the output it must print, which is
# compared whole. The commands run in the order of the text, in one shell, so a
# `cd` or an `export` holds for what follows. At the end the project folder holds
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
mkdir -p "$work/top/examples" "$work/home" "$work/runs"
ln -s "$(cd "$build" && pwd)" "$work/top/build"
cp -R "$repo/examples/tutorial" "$work/top/examples/"
# What a build in the repository's own copy may have left is not part of the project.
(cd "$work/top/examples/tutorial" && rm -rf out rom.hex rom.map ./*.lst ./*.mpo)
project_files=$(cd "$work/top/examples/tutorial" && find . -type f | sort)

# The script of the tutorial: sh lines as they are, console commands with their
# output and status collected, and the expected outputs beside them.
script="$work/tutorial.sh"
awk -v runs="$work/runs" '
  function flush() {
    if (pending) {
      printf "%s", expected > (runs "/expected." n)
      close(runs "/expected." n)
    }
    pending = 0
    expected = ""
  }
  /^```sh$/ { kind = "sh"; next }
  /^```console$/ { kind = "console"; next }
  /^```/ && kind != "" { if (kind == "console") flush(); kind = ""; next }
  kind == "sh" { print; next }
  kind == "console" && /^\$ / {
    flush()
    n++
    pending = 1
    print substr($0, 3) > (runs "/command." n)
    close(runs "/command." n)
    printf "if { %s\n} >\"%s/output.%d\" 2>&1; then s=0; else s=$?; fi; echo $s >\"%s/status.%d\"\n", \
      substr($0, 3), runs, n, runs, n
    next
  }
  kind == "console" { expected = expected $0 "\n" }
  END { print n + 0 > (runs "/count") }
' "$doc" >"$script"

count=$(cat "$work/runs/count")
[ "$count" -ge 6 ] || fail "docs/tutorial.md has only $count console commands"
grep -q 'cmake --install' "$script" || fail "docs/tutorial.md has no install step"

# Only the system's programs: zarnasm and zarnlink must come from the install step.
system_path=/usr/bin:/bin
cmake_dir=$(dirname "$(command -v cmake)")
case ":$system_path:" in *":$cmake_dir:"*) ;; *) system_path="$cmake_dir:$system_path" ;; esac
(cd "$work/top" && env -i HOME="$work/home" PATH="$system_path" LANG=C LC_ALL=C TERM=dumb \
  bash -e "$script") >"$work/setup.out" 2>&1 ||
  fail "the tutorial's commands stopped: $(tail -n 5 "$work/setup.out")"

for ((i = 1; i <= count; i++)); do
  command=$(cat "$work/runs/command.$i" 2>/dev/null)
  if [ ! -f "$work/runs/status.$i" ]; then
    fail "\$ $command was not reached"
    continue
  fi
  status=$(cat "$work/runs/status.$i")
  [ "$status" = 0 ] || fail "\$ $command exits with status $status"
  if ! diff -u "$work/runs/expected.$i" "$work/runs/output.$i" >"$work/diff"; then
    fail "\$ $command prints otherwise than the tutorial shows:"
    sed 's/^/    /' "$work/diff" | head -20
  fi
done

installed=$(cd "$work/home" && find .local/bin -type f 2>/dev/null | sort | tr '\n' ' ')
[ "$installed" = ".local/bin/zarnasm .local/bin/zarnlink " ] ||
  fail "the install step put '$installed' in ~/.local/bin"
if [ -d "$work/home/tutorial" ]; then
  left=$(cd "$work/home/tutorial" && find . -type f | sort)
  [ "$left" = "$project_files" ] ||
    fail "after make clean the project holds: $(diff <(echo "$project_files") <(echo "$left") | tr '\n' ' ')"
else
  fail "the tutorial's project is not in ~/tutorial"
fi

[ "$failed" = 0 ] && echo "ok   the tutorial's $count commands print what it shows"
exit $failed
