#!/usr/bin/env bash
# Runs the commands of a Markdown document as a reader types them, in DIR, in one
# shell (a `cd` or an `export` holds for what follows), with the environment it is
# given. Every `sh` block is run as it stands; every `console` block holds
# "$ COMMAND" lines, each followed by the output it must print (standard output and
# standard error together), which is compared whole, and the command must succeed.
# Prints a FAIL line per difference and "ran N commands" at the end; the status is 0
# when every command printed what the document shows.
#
#   tests/run_transcript.sh DOC DIR
set -uo pipefail
doc=${1:?usage: run_transcript.sh DOC DIR}
dir=${2:?usage: run_transcript.sh DOC DIR}
failed=0
fail() { echo "FAIL $*"; failed=1; }

runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
awk -v runs="$runs" '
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
' "$doc" >"$runs/script.sh"

count=$(cat "$runs/count")
(cd "$dir" && bash -e "$runs/script.sh") >"$runs/run.out" 2>&1 ||
  fail "the commands of $(basename "$doc") stopped: $(tail -n 5 "$runs/run.out")"
for ((i = 1; i <= count; i++)); do
  command=$(cat "$runs/command.$i")
  if [ ! -f "$runs/status.$i" ]; then
    fail "\$ $command was not reached"
    continue
  fi
  status=$(cat "$runs/status.$i")
  [ "$status" = 0 ] || fail "\$ $command exits with status $status"
  if ! diff -u "$runs/expected.$i" "$runs/output.$i" >"$runs/diff"; then
    fail "\$ $command prints otherwise than $(basename "$doc") shows:"
    sed 's/^/    /' "$runs/diff" | head -20
  fi
done
echo "ran $count commands"
exit $failed
