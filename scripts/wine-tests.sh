#!/usr/bin/env bash
# The Windows tests: the Windows build's programs under Wine (ctest label `wine` in build/host),
# in one Wine session of their own (prefix and Xvfb under build/host/wine, stopped at the end).
# Needs both flavours built (scripts/build.sh). Extra arguments go to ctest (-R NAME, -V, ...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if ! bash "$top/scripts/runs-i386.sh"; then
  echo "Windows tests not run: this kernel does not run 32-bit x86 programs, which 32-bit Wine needs"
  exit 0
fi
if [ ! -x /usr/lib/wine/wine ] || ! command -v Xvfb >/dev/null; then
  echo "Windows tests not run: Wine (32-bit) or Xvfb is missing (scripts/install-deps.sh installs them)"
  exit 1
fi
ctest --test-dir "$top/build/host" -L '^wine$' --output-on-failure -j"$(nproc 2>/dev/null || echo 4)" "$@"
