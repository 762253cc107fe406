#!/usr/bin/env python3
"""Compares the frames of two runs of a program frame by frame: the .bmp files of one name pattern
in two folders (a host run's and a Wine run's). Prints one line per frame that differs (pixels
whose largest channel difference is above LEVELS, the largest difference and the box they lie in)
and a summary line. Exit code 0 when both runs have the same frames within the tolerance.

usage: compare-runs.py HOST_DIR WINE_DIR [PATTERN] [LEVELS] [PIXELS]
PATTERN: a glob of file names (default ravix2x-*.bmp); LEVELS: levels a channel may differ by
(default 8); PIXELS: pixels a frame may have beyond that (default 0).
"""
import glob
import os
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = [data[offset + y * stride:offset + y * stride + width * step] for y in range(abs(height))]
    if height > 0:
        rows.reverse()  # top row first
    if step != 3:
        rows = [b"".join(r[x * step:x * step + 3] for x in range(width)) for r in rows]
    return width, abs(height), rows


def compare(a, b, levels):
    (wa, ha, ra), (wb, hb, rb) = a, b
    if (wa, ha) != (wb, hb):
        return None
    count, worst, box = 0, 0, [wa, ha, -1, -1]
    for y in range(ha):
        if ra[y] == rb[y]:
            continue
        p, q = ra[y], rb[y]
        for x in range(wa):
            d = max(abs(p[3 * x + i] - q[3 * x + i]) for i in range(3))
            if d > levels:
                count += 1
                worst = max(worst, d)
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    return count, worst, box


def main():
    host, wine = sys.argv[1], sys.argv[2]
    pattern = sys.argv[3] if len(sys.argv) > 3 else "ravix2x-*.bmp"
    levels = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    pixels = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    a = sorted(os.path.basename(p) for p in glob.glob(os.path.join(host, pattern)))
    b = sorted(os.path.basename(p) for p in glob.glob(os.path.join(wine, pattern)))
    same, differ = 0, 0
    for name in a:
        if name not in b:
            continue
        fa, fb = os.path.join(host, name), os.path.join(wine, name)
        if open(fa, "rb").read() == open(fb, "rb").read():
            same += 1
            continue
        result = compare(read(fa), read(fb), levels)
        if result is None:
            print("%s: sizes differ" % name)
            differ += 1
        elif result[0] > pixels:
            print("%s: %d pixels differ by more than %d levels (at most %d), within x %d-%d, y %d-%d from the top"
                  % (name, result[0], levels, result[1], result[2][0], result[2][2], result[2][1], result[2][3]))
            differ += 1
        else:
            same += 1
    ok = differ == 0 and len(a) == len(b)
    print("%d frames on the host, %d under Wine: %d alike, %d differ%s" % (
        len(a), len(b), same, differ, "" if len(a) == len(b) else " (the counts differ)"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
