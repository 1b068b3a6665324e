#!/usr/bin/env bash
# The zarnlink man page: every section a man page needs, every option of
# `zarnlink --help` in the page and in docs/linking.md, and (with groff) a page
# that formats without a warning.
#
#   tests/link_man_test.sh REPO_DIR ZARNLINK
set -uo pipefail
repo=${1:?usage: link_man_test.sh REPO_DIR ZARNLINK}
zarnlink=${2:?usage: link_man_test.sh REPO_DIR ZARNLINK}
page="$repo/man/zarnlink.1"
guide="$repo/docs/linking.md"
failed=0

for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT '"EXIT STATUS"' EXAMPLES; do
  if ! grep -q "^\.SH $section\$" "$page"; then
    echo "FAIL man page has no section $section"
    failed=1
  fi
done

# Options as --help lists them at the start of its lines: "-o FILE", "--fill=BYTE",
# "--help, --version".
options=$("$zarnlink" --help |
  sed -n 's/^  \(-[-a-zA-Z]*\)[^ ,]*\(, \(-[-a-zA-Z]*\)\)\{0,1\}.*/\1 \3/p' | tr ' ' '\n' | sort -u)
if [ -z "$options" ]; then
  echo "FAIL zarnlink --help lists no options"
  failed=1
fi
for option in $options; do
  escaped=${option//-/\\\\-}
  if ! grep -q -- "$escaped" "$page"; then
    echo "FAIL $option is not in the man page"
    failed=1
  fi
  if ! grep -q -- "\`$option" "$guide"; then
    echo "FAIL $option is not in docs/linking.md"
    failed=1
  fi
done

if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL groff warns about the man page:"
    echo "$warnings" | sed 's/^/    /'
    failed=1
  fi
else
  echo "groff not found: the man page's formatting is not checked"
fi

[ "$failed" = 0 ] && echo "ok   man/zarnlink.1 and docs/linking.md cover every option"
exit $failed
