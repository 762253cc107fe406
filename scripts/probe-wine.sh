#!/usr/bin/env bash
# Runs the probe (build/win/tests/probe/probe.exe) on Wine and writes its answers, the platform's,
# to tests/probe/expected.txt (or to the file given), which the host test `probe` compares the
# stand-in's answers with. Uses its own Xvfb display (PROBE_DISPLAY, default :77) and Wine prefix
# (build/wine-prefix).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/tests/probe/expected.txt}
display=${PROBE_DISPLAY:-:77}
export WINEPREFIX=$top/build/wine-prefix WINEDEBUG=-all DISPLAY=$display
cmake --build "$top/build/win" --target probe >/dev/null
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
sleep 1
[ -d "$WINEPREFIX" ] || WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
(cd "$top/build/win/tests/probe" && wine probe.exe 2>/dev/null) | tr -d '\r' >"$out"
echo "$(wc -l <"$out") answers in $out"
