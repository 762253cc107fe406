#!/usr/bin/env bash
# Checks the design notes' pictures against their sources and README.md's settings table against
# the code, builds both flavours, runs the host tests, checks the Windows export table, imports and
# debug files, replays the readers' fuzz corpora, runs the Windows tests under Wine
# (scripts/wine-tests.sh) and the sanitizer build (scripts/sanitize.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
bash "$top/scripts/make-docs.sh" --check
bash "$top/scripts/check-settings.sh"
# The sanitizer build compiles meanwhile, at a lower priority: on the cores the main build's links
# and the checks and tests leave idle (the code generator's program runs alone for most of the
# host tests' time); a failing step stops it too (its own process group).
mkdir -p "$top/build"
setsid -w nice -n 10 bash "$top/scripts/sanitize.sh" build >"$top/build/sanitize-build.log" 2>&1 &
sanitize_build=$!
trap 'kill -- -"$sanitize_build" 2>/dev/null || true' EXIT
started=$SECONDS
bash "$top/scripts/build.sh"
echo "build of both flavours: $((SECONDS - started)) s"
if bash "$top/scripts/runs-i386.sh"; then
  echo "host tests run natively (this kernel runs 32-bit x86 programs)"
else
  echo "host tests run under qemu-i386 (this kernel does not run 32-bit x86 programs)"
fi
started=$SECONDS
bash "$top/scripts/check-exports.sh"
bash "$top/scripts/check-imports.sh"
bash "$top/scripts/check-debug-files.sh"
# Every fuzz corpus and regression input once through its reader.
bash "$top/scripts/fuzz.sh" replay
echo "checks and fuzz replay: $((SECONDS - started)) s"
started=$SECONDS
ctest --test-dir "$top/build/host" -LE '^wine$' --output-on-failure -j"$jobs"
echo "host tests: $((SECONDS - started)) s"
started=$SECONDS
bash "$top/scripts/wine-tests.sh"
if why=$(bash "$top/scripts/wine-ready.sh"); then
  windows="Windows tests: $((SECONDS - started)) s"
else
  windows="Windows tests did not run: $why"
fi
echo "$windows"
waited=$SECONDS
wait "$sanitize_build" || { tail -60 "$top/build/sanitize-build.log"; echo "sanitizer build failed"; exit 1; }
trap - EXIT
echo "sanitizer build: waited $((SECONDS - waited)) s for it after the host tests"
tested=$SECONDS
bash "$top/scripts/sanitize.sh" test
echo "sanitizer tests: $((SECONDS - tested)) s"
# The summary's last line says whether the Windows tests ran.
echo "$windows"
