#!/usr/bin/env bash
# A real client: headless Neovim's built-in LSP client drives zarnlsp on a copy of
# tests/data/lsp/workspace (tests/data/lsp/nvim_client.lua), then the renamed
# sources are assembled and linked again and must give the same image.
#
#   tests/lsp_neovim_test.sh REPO ZARNLSP ZARNASM ZARNLINK
#
# Skipped (status 77) with a notice when Neovim is not installed.
set -euo pipefail
repo=$1 lsp=$2 asm=$3 link=$4
if ! command -v nvim >/dev/null; then
  echo "notice: nvim is not installed (Debian: neovim); the real-client test is skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$repo/tests/data/lsp/workspace" "$work/ws"
image() {
  (cd "$work/ws" && "$asm" -q -o main.mpo main.asm && "$asm" -q -o other.mpo other.asm &&
    "$link" -o "$1" main.mpo other.mpo && rm -f main.mpo other.mpo)
}
image "$work/before.hex"
status=0
ZARNLSP=$lsp WORKSPACE=$work/ws REPORT=$work/report HOME=$work \
  timeout 60 nvim --headless --clean -n -i NONE -c "luafile $repo/tests/data/lsp/nvim_client.lua" \
  </dev/null >"$work/nvim.out" 2>&1 || status=$?
cat "$work/report" 2>/dev/null || true
if [ "$status" != 0 ] || ! grep -qx done "$work/report"; then
  echo "lsp_neovim_test: Neovim's run failed (status $status):"
  cat "$work/nvim.out"
  exit 1
fi
grep -q BEGIN "$work/ws/main.asm" && grep -q BEGIN "$work/ws/other.asm" || {
  echo "lsp_neovim_test: the rename did not reach both files"; exit 1; }
image "$work/after.hex"
if ! cmp "$work/before.hex" "$work/after.hex"; then
  echo "lsp_neovim_test: the renamed sources link to another image"
  exit 1
fi
echo "lsp_neovim_test: the renamed sources link to the same image"
