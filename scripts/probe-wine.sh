#!/usr/bin/env bash
# Runs the probe (build/win/bin/probe.exe) on Wine through scripts/wine-run.sh and writes its
# answers, the platform's, to tests/probe/expected.txt (or to the file given): the host test
# `probe` compares the stand-ins' answers with it, the Wine test `wine_probe` the platform's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/tests/probe/expected.txt}
cmake --build "$top/build/win" --target probe >/dev/null
bash "$top/scripts/wine-run.sh" "$top/build/win/bin/probe.exe" | tr -d '\r' >"$out"
echo "$(wc -l <"$out") answers in $out"
