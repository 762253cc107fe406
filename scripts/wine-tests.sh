#!/usr/bin/env bash
# The Windows tests: the Windows build's programs under Wine (ctest label `wine` in build/host),
# in one Wine session of their own (prefix and Xvfb under build/host/wine, stopped at the end).
# Needs both flavours built (scripts/build.sh). Extra arguments go to ctest (-R NAME, -V, ...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Skipped (exit 0) only where the kernel runs no 32-bit x86 programs; a missing or broken Wine fails.
why=$(bash "$top/scripts/wine-ready.sh") || {
  status=$?
  echo "Windows tests not run: $why"
  [ $status -eq 2 ] && exit 0
  exit 1
}
ctest --test-dir "$top/build/host" -L '^wine$' --output-on-failure -j"$(nproc 2>/dev/null || echo 4)" "$@"
