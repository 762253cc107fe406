#!/usr/bin/env python3
"""Compares the frames of two runs of one program and script: the host program's and the Windows
program's under Wine. Each run's folder holds frames NAME-NNNNN.bmp (24 or 32 bits).

usage: compare-runs.py HOST_DIR WINE_DIR PREFIX
Both runs must have the same number of frames, none blank (a single colour), and each frame of
the Wine run must equal the host's of the same number within 8 levels a channel but for at most
0.5% of its pixels (edges and filtering). Prints one line; exits 1 when they do not agree.
"""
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
    if height < 0:
        rows.reverse()
    return width, abs(height), step, rows


def differing(a, b):
    if a[:2] != b[:2]:
        return 1.0
    width, height, sa, ra = a
    _, _, sb, rb = b
    n = 0
    for y in range(height):
        p, q = ra[y], rb[y]
        for x in range(width):
            i, j = x * sa, x * sb
            if max(abs(p[i] - q[j]), abs(p[i + 1] - q[j + 1]), abs(p[i + 2] - q[j + 2])) > 8:
                n += 1
    return n / float(width * height)


def blank(frame):
    width, height, step, rows = frame
    first = rows[0][:3]
    return all(row[x * step:x * step + 3] == first for row in rows[::7] for x in range(0, width, 7))


def main():
    host_dir, wine_dir, prefix = sys.argv[1:4]
    frames = lambda d: sorted(f for f in os.listdir(d) if f.startswith(prefix) and f.endswith(".bmp"))
    host, wine = frames(host_dir), frames(wine_dir)
    problems = []
    if len(host) != len(wine):
        problems.append("%d frames under Wine, %d on the host" % (len(wine), len(host)))
    if not host:
        problems.append("no frames")
    worst, worst_name = 0.0, ""
    for name in sorted(set(host) & set(wine)):
        h, w = read(os.path.join(host_dir, name)), read(os.path.join(wine_dir, name))
        if blank(w):
            problems.append(name + " is blank under Wine")
        d = differing(h, w)
        if d > worst:
            worst, worst_name = d, name
        if d > 0.005:
            problems.append("%s: %.2f%% of the pixels differ by more than 8 levels" % (name, 100 * d))
    print("%s frames: %d under Wine, %d on the host; the most differing %s (%.3f%% of its pixels)%s" %
          (prefix, len(wine), len(host), worst_name or "-", 100 * worst,
           "" if not problems else ": " + "; ".join(problems[:6])))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
