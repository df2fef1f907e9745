#!/usr/bin/env bash
# A shell link written by CreateShellLink under Wine, read back on the host by lnkinfo
# (liblnk-utils), a reader that shares nothing with Wine's shell or with our code.
#
# usage: lnkinfo-check.sh LINK_WRITER.exe WINE_RUN
set -euo pipefail
writer=$1 wine_run=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

target='C:\Program Files\示例 工具\应用.exe'
arguments='-config "配置 1.ini"'
description='示例程序的说明'
icon='C:\Program Files\示例 工具\图标.ico'
"$wine_run" --timeout 120 --prefix "$prefix" --host-program "$writer" 'C:\' '示例 程序.lnk' "$target" "$arguments" "$description" "$icon"

link="$prefix/drive_c/示例 程序.lnk"
[ -f "$link" ] || { echo "no link written at $link" >&2; exit 1; }
# The link stores its local path in the ANSI code page (936 here).
info=$(LC_ALL=C.UTF-8 lnkinfo -c windows-936 "$link")

failures=0
expect() { # label, expected value
  local line
  line=$(printf '%s\n' "$info" | grep -m1 -P "^\t$1\t*: " || true)
  if [ "${line#*: }" != "$2" ]; then
    printf 'lnkinfo %s: expected [%s], got [%s]\n' "$1" "$2" "${line#*: }" >&2
    failures=$((failures + 1))
  fi
}
expect 'Local path' "$target"
expect 'Command line arguments' "$arguments"
expect 'Description' "$description"
expect 'Working directory' 'C:\Program Files\示例 工具\'
expect 'Icon location' "$icon"
expect 'Icon index' '0'

# Show command (header offset 60, 32 bits): 1, a normal window. This lnkinfo does not print it.
show=$(od -An -tu4 -j60 -N4 "$link" | tr -d ' ')
if [ "$show" != 1 ]; then
  echo "show command: expected 1, got $show" >&2
  failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
  printf '%s\n' "$info" >&2
  exit 1
fi
echo "lnkinfo reads the link as written"
