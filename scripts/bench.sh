#!/usr/bin/env bash
# Instruction-count benchmark: runs each scene of glbench under qemu-i386 with
# the counting plugin, once for F frames and once for 0 frames, and prints
# (count(F) - count(0)) / (F x units per frame).
#   scripts/bench.sh [--board] [-f FRAMES] [scene ...]  (default: every scene, F = 4)
# Scenes that draw triangles are run three ways side by side: the generated
# code with MMX, the generated code without it (__GL_FORCE_MMX=0), and the C++
# span chain without generated rasterization code. The mesh scenes run with
# generated vertex programs and on the C++ array routines
# (__GL_CXX_VERTEX_ROUTINES=1), with the ratio of the two, and on a second
# line the same for the vertex routines alone. The filtered-texture, blended,
# overdraw, chain-state and small-triangle scenes (filter-*, blend-*, fog-*,
# alphatest-*, clamp-*, floor-*, layers-*, quads-*) run three ways side by side: the default road, the span chain
# behind the generated set-up and walker (__GL_DISABLE_OG=1: no generated
# whole-triangle fill) and the C++ chain alone (no generated rasterization
# code at all).
# The game scenes (game-565: a double-buffered window swapped each frame,
# game-32: a DIB section) run the same three ways, charged per pixel and per
# frame.
# Environment settings (QRB_USESW, __GL_DISABLE_FASTPATH, ...) pass through;
# --board (first) runs on the board (QRB_USESW unset) instead of in software.
#
#   scripts/bench.sh --time [-f FRAMES] [-r RUNS] [scene ...]
# runs the scenes natively (no qemu; the host must run 32-bit x86 programs) and
# prints milliseconds a frame of the library and of the plain reference loop
# (bench/reference.cpp) drawing the same triangles, each the median of RUNS
# runs (default 9) of FRAMES frames (default 10) taking turns in one process,
# and their ratio (reference / library: above 1 the library is faster); the
# default scenes are those with a reference loop, and then the swap of a
# 640 x 480 16-bit window (the copy of its image to the screen, glbench
# --present). On the host the clock is the thread's processor time, so
# programs running beside count little. A game scene's line gives its frames a
# second too.
set -euo pipefail
frames=4
timing=
if [ "${1:-}" = "--board" ]; then unset QRB_USESW; export BENCH_BOARD=1; shift; fi
if [ "${1:-}" = "--time" ]; then timing=1 frames=10; shift; fi
runs=9
while [ $# -gt 0 ]; do
  case "$1" in
  --board) unset QRB_USESW; export BENCH_BOARD=1; shift ;;
  -f) frames=$2; shift 2 ;;
  -r) runs=$2; shift 2 ;;
  *) break ;;
  esac
done
source "$(dirname "$0")/bench-build.sh" insncount

if [ -n "$timing" ]; then
  if ! bash "$top/scripts/runs-i386.sh"; then
    echo "bench.sh --time: this host does not run 32-bit x86 programs natively" >&2
    exit 2
  fi
  kind() {
    case "$1" in
    triangles-*) echo untextured ;;
    filter-nearest-565 | filter-nearest-32) echo "GL_NEAREST" ;;
    filter-linear-565 | filter-linear-32) echo "GL_LINEAR" ;;
    filter-linear-mipmap-linear-*) echo "GL_LINEAR_MIPMAP_LINEAR" ;;
    game-*) echo "game frame" ;;
    *) echo "" ;;
    esac
  }
  scenes=("$@")
  defaults=$(( $# == 0 ))
  [ ${#scenes[@]} -eq 0 ] && scenes=(triangles-565 triangles-32 filter-nearest-565 filter-nearest-32
    filter-linear-565 filter-linear-32 filter-linear-mipmap-linear-565 filter-linear-mipmap-linear-32)
  cpu=$(grep -m1 "model name" /proc/cpuinfo | sed 's/.*: //')
  clock="the wall clock"
  case "$(uname -s)" in Linux) clock="the thread's processor time" ;; esac
  echo "Real time on ${cpu:-an unknown processor}: milliseconds a frame (640 x 480) by $clock,"
  echo "median of $runs runs of $frames frames; ratio = reference / library (above 1: the library is faster)"
  printf "%-34s %-24s %10s %10s %10s\n" scene "" library reference ratio
  for s in "${scenes[@]}"; do
    read -r _ lib ref < <("$prog" --time "$s" "$frames" "$runs")
    ratio=-
    [ "$ref" != "-" ] && ratio=$(awk -v a="$ref" -v b="$lib" 'BEGIN { printf "%.2f", a / b }')
    fps=
    case "$s" in game-*) fps=$(awk -v a="$lib" 'BEGIN { printf "  %.1f frames a second", 1000 / a }') ;; esac
    printf "%-34s %-24s %10s %10s %10s%s\n" "$s" "$(kind "$s")" "$lib" "$ref" "$ratio" "$fps"
  done
  if [ "$defaults" = 1 ]; then
    read -r _ swap < <("$prog" --present "$frames" "$runs")
    printf "%-34s %-24s %10s %10s %10s\n" present-565 "SwapBuffers of a window" "$swap" - -
  fi
  exit 0
fi

count() {  # scene frames [cpp] -> instructions
  qemu-i386 -plugin "$out/insncount.so,out=$out/count" "$prog" "$@" >&2
  cat "$out/count"
}

# Instructions per unit of a scene: scene units [cpp]
perUnit() {
  local s=$1 n=$2; shift 2
  local base full
  base=$(count "$s" 0 "$@")
  full=$(count "$s" "$frames" "$@")
  awk -v a="$full" -v b="$base" -v f="$frames" -v n="$n" 'BEGIN { printf "%.1f", (a - b) / (f * n) }'
}

scenes=("$@")
qemu-i386 "$prog" --list > "$out/list"
[ ${#scenes[@]} -eq 0 ] && mapfile -t scenes < <(cut -d" " -f1 "$out/list")
for s in "${scenes[@]}"; do
  if ! read -r _ units unit < <(grep "^$s " "$out/list"); then
    echo "bench.sh: no scene \"$s\"; the scenes: $(cut -d" " -f1 "$out/list" | tr '\n' ' ')" >&2
    exit 2
  fi
  case "$s" in
  mesh-*)
    gen=$(perUnit "$s" "$units")
    arrays=$(__GL_CXX_VERTEX_ROUTINES=1 perUnit "$s" "$units")
    ratio=$(awk -v a="$arrays" -v g="$gen" 'BEGIN { printf "%.2f", a / g }')
    printf "%-24s %8s generated %8s C++ array routines (%sx)  instructions per %s\n" \
      "$s" "$gen" "$arrays" "$ratio" "$unit"
    # The vertex routines alone: the generated ones' own instructions (the
    # profile's vertex programs and strip and triangle routines), and the C++
    # run less the work both runs share (the generated run's total less its
    # routines).
    own=$(bash "$top/scripts/profile.sh" ${BENCH_BOARD:+--board} -n 100000 "$s" | awk '/\[(vertex-program|strip-routine|triangle-routine)\./ { s += $1 } END { printf "%.1f", s }')
    awk -v g="$gen" -v a="$arrays" -v o="$own" -v s="$s" 'BEGIN {
      c = a - (g - o); printf "%-24s %8.1f generated %8.1f C++ in the vertex routines alone (%.2fx)\n", "", o, c, c / o }' ;;
  triangles-* | textured-*)
    mmx=$(perUnit "$s" "$units")
    x86=$(__GL_FORCE_MMX=0 perUnit "$s" "$units")
    cpp=$(perUnit "$s" "$units" cpp)
    printf "%-24s %8s generated MMX %8s generated x86 %8s C++ chain  instructions per %s\n" \
      "$s" "$mmx" "$x86" "$cpp" "$unit" ;;
  filter-* | blend-* | fog-* | alphatest-* | clamp-* | floor-* | layers-* | quads-*)
    road=$(perUnit "$s" "$units")
    chain=$(__GL_DISABLE_OG=1 perUnit "$s" "$units")
    cpp=$(perUnit "$s" "$units" cpp)
    printf "%-34s %8s default %8s chain (__GL_DISABLE_OG=1) %8s C++ alone  instructions per %s\n" \
      "$s" "$road" "$chain" "$cpp" "$unit" ;;
  game-*)
    # Per pixel, and per frame in millions.
    line=$(printf "%-12s" "$s")
    for run in default chain cpp; do
      case $run in
      default) v=$(perUnit "$s" "$units") ;;
      chain) v=$(__GL_DISABLE_OG=1 perUnit "$s" "$units") ;;
      cpp) v=$(perUnit "$s" "$units" cpp) ;;
      esac
      line+=$(awk -v v="$v" -v n="$units" -v r="$run" 'BEGIN { printf " %8s %s (%.1f M a frame)", v, r, v * n / 1e6 }')
    done
    echo "$line  instructions per $unit" ;;
  *)
    printf "%-24s %8s instructions per %s\n" "$s" "$(perUnit "$s" "$units")" "$unit" ;;
  esac
done
