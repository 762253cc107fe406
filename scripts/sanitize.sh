#!/usr/bin/env bash
# The sanitizer build of the host flavour (build/asan, GL_SANITIZE: AddressSanitizer and
# UndefinedBehaviorSanitizer) and its run of the tests labelled `sanitize` in tests/CMakeLists.txt
# (the core, rasterizer, code generator, texture, pixel and window-system programs, the examples,
# bounded random-call runs on software and board contexts and two board contexts in two threads).
# Any report fails the run.
#   scripts/sanitize.sh          builds the programs and runs them
#   scripts/sanitize.sh build    builds them only
#   scripts/sanitize.sh test     runs them only
# SANITIZE_JOBS sets the parallel jobs (default: the cores); options given in ASAN_OPTIONS and
# UBSAN_OPTIONS come after these defaults (halt_on_error=0 in both lists every report of a run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/asan"
jobs=${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 4)}
step=${1:-all}
if [ "$step" != test ]; then
  cmake -S "$top" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/host-i686.cmake" -DGL_SANITIZE=ON >/dev/null
  cmake --build "$out" -j"$jobs" --target sanitize_programs
fi
if [ "$step" != build ]; then
  # No leak checker (it cannot run under qemu-i386, and the tests' processes end with what their
  # fixtures keep); UndefinedBehaviorSanitizer's reports end the program as AddressSanitizer's do. tests/CMakeLists.txt labels the tests (the code generator's program
  # in shards).
  ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
    ctest --test-dir "$out" --output-on-failure --no-tests=error -j"$jobs" -L '^sanitize$'
fi
