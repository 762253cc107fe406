#!/usr/bin/env bash
# Runs the input player's probe under its script twice, on a 640x480 desktop: on the host under
# the stand-in and under Wine through winplay.exe; both must print the same lines and end with the
# same exit code (3: the script ended while the probe waited).
# Usage: run-probe.sh HOST_PROBE WIN_BIN   (WIN_BIN holds winplay.exe, winplay.dll and
# winplayprobe.exe); the Wine run goes through scripts/wine-run.sh (its session: WINE_SESSION).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
host_probe=$(realpath "$1") win_bin=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export STANDIN_DISPLAY=640x480
run=()
bash "$top/scripts/runs-i386.sh" || run=(qemu-i386)
(cd "$work" && STANDIN_INPUT="$here/probe.txt" "${run[@]}" "$host_probe" >host.txt 2>host-err.txt)
host_code=$?
(cd "$work" && STANDIN_INPUT="$here/probe.txt" bash "$top/scripts/wine-run.sh" "$win_bin/winplayprobe.exe" \
   >wine-crlf.txt 2>wine-err.txt)
wine_code=$?
tr -d "\r" <"$work/wine-crlf.txt" >"$work/wine.txt"
failed=0
if ! diff -u "$work/host.txt" "$work/wine.txt"; then
  echo "the probe printed other lines under Wine (above: - host, + Wine)"
  failed=1
fi
if [ "$host_code" != 3 ] || [ "$wine_code" != 3 ]; then
  echo "exit codes: host $host_code, Wine $wine_code (expected 3 for both)"
  sed 's/^/wine: /' "$work/wine-err.txt" | grep -v ':fixme:' | head -20
  failed=1
fi
[ "$(wc -l <"$work/host.txt")" -gt 30 ] || { echo "the host probe printed only $(wc -l <"$work/host.txt") lines"; failed=1; }
if [ "$failed" = 0 ]; then
  echo "winplay probe: $(wc -l <"$work/host.txt") lines the same on the host and under Wine, exit code 3"
  echo "1 passed, 0 failed"
else
  echo "0 passed, 1 failed"
fi
exit "$failed"
