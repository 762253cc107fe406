#!/usr/bin/env bash
# Whether two builds generate the same routines: runs a set of glbench scenes
# (one frame, with and without MMX) under each of two glbench programs with
# GLBENCH_CODE_MAP, and compares every routine byte for byte. Two builds lay
# out their data apart, so 4-byte fields that hold an address of the program
# or its heap in both are taken as the same.
#   scripts/compare-code.sh OLD_GLBENCH [NEW_GLBENCH]   (default: build/host/bench/glbench)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/compare-code.sh OLD_GLBENCH [NEW_GLBENCH]" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
old=$1 new=${2:-$top/build/host/bench/glbench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes="triangles-565 textured-565 triangles-32 textured-32 filter-nearest-565 filter-linear-565
  filter-nearest-mipmap-nearest-32 filter-linear-mipmap-nearest-565 filter-nearest-mipmap-linear-565
  filter-linear-mipmap-linear-565 filter-linear-mipmap-linear-32 blend-linear-565 blend-linear-32 floor-565
  floor-32 layers-linear-565 quads-565 quads-linear-565 mesh-indexed mesh-indexed-locked mesh-immediate mesh-strips"
export QRB_USESW=${QRB_USESW-1}
for side in old new; do
  prog=$old; [ $side = new ] && prog=$new
  for s in $scenes; do
    for mmx in 1 0; do
      mkdir -p "$work/$side/$s.$mmx"
      __GL_FORCE_MMX=$mmx GLBENCH_CODE_MAP="$work/$side/$s.$mmx/codemap" qemu-i386 "$prog" "$s" 1 >/dev/null
    done
  done
done
python3 - "$work/old" "$work/new" <<'PY'
import glob, os, sys
old, new = sys.argv[1:]
lo, hi = 0x08040000, 0x0b000000  # the program's image and heap
files = bad = 0
for a in sorted(glob.glob(old + "/*/*.bin")):
    b = new + a[len(old):]
    files += 1
    x = open(a, "rb").read()
    y = open(b, "rb").read() if os.path.exists(b) else None
    where = None
    if y is None or len(x) != len(y):
        where = "length"
    else:
        i = 0
        while i < len(x) and where is None:
            if x[i] == y[i]:
                i += 1
                continue
            for s in range(max(0, i - 3), min(i, len(x) - 4) + 1):
                u, v = int.from_bytes(x[s:s + 4], "little"), int.from_bytes(y[s:s + 4], "little")
                if lo <= u < hi and lo <= v < hi:
                    i = s + 4
                    break
            else:
                where = "offset %#x" % i
    if where:
        bad += 1
        print("differs: %s (%s)" % (a[len(old) + 1:], where))
print("%d routines, %d differ" % (files, bad))
sys.exit(1 if bad else 0)
PY
