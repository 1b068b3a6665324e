#!/usr/bin/env bash
# The programs print the one version of the project, the VERSION of project() in the
# top CMakeLists.txt, in the GNU form ("zarnasm 1.1.0" on the first line); -h and -V
# are --help and --version in both; every version quoted in the README, the docs and
# the man pages is that one.
#
#   tests/versions_test.sh REPO_DIR ZARNASM ZARNLINK [ZARNDIS]
set -uo pipefail
repo=${1:?usage: versions_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnasm=${2:?usage: versions_test.sh REPO_DIR ZARNASM ZARNLINK}
zarnlink=${3:?usage: versions_test.sh REPO_DIR ZARNASM ZARNLINK}
zarndis=${4:-}
failed=0
fail() { echo "FAIL $*"; failed=1; }

version=$(sed -n 's/^project(zarnasm VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$repo/CMakeLists.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL no project(zarnasm VERSION X.Y.Z ...) in CMakeLists.txt"; exit 1; }

programs=(zarnasm zarnlink)
[ -n "$zarndis" ] && programs+=(zarndis)
for program in "${programs[@]}"; do
  binary=$zarnasm
  [ "$program" = zarnlink ] && binary=$zarnlink
  [ "$program" = zarndis ] && binary=$zarndis
  for option in --version -V; do
    out=$("$binary" "$option" 2>&1) || fail "$program $option exits with $?"
    first=$(printf '%s\n' "$out" | head -n 1)
    [ "$first" = "$program $version" ] || fail "$program $option prints '$first', not '$program $version'"
  done
  long=$("$binary" --help 2>&1)
  short=$("$binary" -h 2>&1) || fail "$program -h exits with $?"
  [ "$short" = "$long" ] || fail "$program -h is not $program --help"
  case $long in *"-h, --help"*"-V, --version"*) ;; *) fail "$program --help does not list -h and -V" ;; esac
done
# zarnasm's banner follows its version line.
banner=$(sed -n 's/^inline constexpr std::string_view kBanner = "\(.*\)";$/\1/p' "$repo/src/services/text.h")
[ -n "$banner" ] && [ "$("$zarnasm" --version | sed -n 2p)" = "$banner" ] ||
  fail "the second line of zarnasm --version is not the banner '$banner'"

# A version quoted in the documentation is the project's.
while IFS= read -r quoted; do
  [ "${quoted#* }" = "$version" ] || fail "the documentation quotes '$quoted', the version is $version"
done < <(cd "$repo" && grep -ohE 'zarn(asm|link|dis) [0-9]+\.[0-9]+\.[0-9]+' README.md docs/*.md man/*.1)

[ "$failed" = 0 ] && echo "ok   ${programs[*]} print version $version"
exit $failed
