#!/usr/bin/env bash
# Every man page in man/ formats without a warning (with groff, or man when groff
# is missing); the zarnasm page has the sections of a man page and names every
# option that `zarnasm --help` lists.
#
#   tests/man_pages_test.sh REPO_DIR ZARNASM
set -uo pipefail
repo=${1:?usage: man_pages_test.sh REPO_DIR ZARNASM}
zarnasm=${2:?usage: man_pages_test.sh REPO_DIR ZARNASM}
failed=0

pages=("$repo"/man/*.1)
if [ ! -e "${pages[0]}" ]; then
  echo "FAIL no man page in $repo/man"
  exit 1
fi

for page in "${pages[@]}"; do
  if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  elif command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  else
    echo "groff and man not found: $(basename "$page") is not formatted"
    continue
  fi
  if [ -n "$warnings" ]; then
    echo "FAIL $(basename "$page") formats with warnings:"
    echo "$warnings" | sed 's/^/    /'
    failed=1
  fi
done

# Both pages point to the guide the same way: the chapter's file name, the folder
# it is installed in and the folder of the source tree; the chapter exists.
for page in "${pages[@]}"; do
  see_also=$(sed -n '/^\.SH "SEE ALSO"$/,/^\.SH/p' "$page")
  name=$(basename "$page")
  [ -n "$see_also" ] || { echo "FAIL $name has no section \"SEE ALSO\""; failed=1; continue; }
  for folder in 'share/doc/zarnasm/' 'docs/'; do
    grep -qx "\.I $folder" <<<"$see_also" || { echo "FAIL $name does not point to $folder"; failed=1; }
  done
  chapter=$(sed -n 's/^\.I \([a-z]*\.md\)$/\1/p' <<<"$see_also" | head -n 1)
  if [ -z "$chapter" ] || [ ! -f "$repo/docs/$chapter" ]; then
    echo "FAIL $name names no chapter of docs/ (${chapter:-none})"
    failed=1
  fi
done

page="$repo/man/zarnasm.1"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT '"EXIT STATUS"' EXAMPLES; do
  if ! grep -q "^\.SH $section\$" "$page"; then
    echo "FAIL zarnasm.1 has no section $section"
    failed=1
  fi
done
grep -q 'SOURCE_DATE_EPOCH' "$page" || { echo "FAIL zarnasm.1 does not name SOURCE_DATE_EPOCH"; failed=1; }

# The options at the start of the lines of --help: "-o FILE", "-h, --help",
# "--diagnostics=FORM".
options=$("$zarnasm" --help |
  sed -n 's/^  \(-[-a-zA-Z]*\)[^ ,]*\(, \(-[-a-zA-Z]*\)\)\{0,1\}.*/\1 \3/p' | tr ' ' '\n' | sort -u)
if [ "$(echo "$options" | grep -c .)" -lt 10 ]; then
  echo "FAIL zarnasm --help lists too few options: $options"
  failed=1
fi
for option in $options; do
  escaped=${option//-/\\\\-}
  if ! grep -q -- "$escaped" "$page"; then
    echo "FAIL $option is not in zarnasm.1"
    failed=1
  fi
done

[ "$failed" = 0 ] && echo "ok   ${#pages[@]} man pages format cleanly; zarnasm.1 covers every option"
exit $failed
