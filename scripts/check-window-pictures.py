#!/usr/bin/env python3
"""Checks that a picture of a window (the host's whole-window picture, or a screenshot of Wine's
display) shows the GL frame the run drew in the window's client area.

  check-window-pictures.py PICTURE FRAME WxH [COLUMNS]

The client area is W x H, the window centred at the picture's bottom as the tools place it (found
within a few pixels of there, frames differing between platforms). FRAME is a dumped frame: a
software back buffer of the client's size, or the board's 640x480 front buffer, whose bottom rows
the client area shows. Only the client's first COLUMNS columns are compared (the editor draws its
panel right of its view after the swap). Prints one line; exits 1 when more than 0.1% of the
compared pixels differ by more than 2 levels in a channel."""
import struct
import sys


def read(path):
    d = open(path, 'rb').read()
    off, = struct.unpack('<I', d[10:14])
    w, h = struct.unpack('<ii', d[18:26])
    bits, = struct.unpack('<H', d[28:30])
    if bits != 24:
        raise SystemExit(f"{path}: a 24-bit .bmp is expected")
    stride = (w * 3 + 3) & ~3
    rows = [d[off + (abs(h) - 1 - y if h > 0 else y) * stride:][:w * 3] for y in range(abs(h))]
    return w, abs(h), lambda x, y: (rows[y][3 * x + 2], rows[y][3 * x + 1], rows[y][3 * x])


def differs(a, b):
    return max(abs(p - q) for p, q in zip(a, b)) > 2


def main():
    if len(sys.argv) not in (4, 5):
        raise SystemExit(__doc__)
    picture, frame_path = sys.argv[1], sys.argv[2]
    w, h = (int(v) for v in sys.argv[3].split('x'))
    columns = min(w, int(sys.argv[4])) if len(sys.argv) == 5 else w
    W, H, pic = read(picture)
    fw, fh, frame = read(frame_path)
    if fw < columns or fh < h:
        raise SystemExit(f"{frame_path}: {fw}x{fh} is smaller than the client area {w}x{h}")
    shown = lambda x, y: frame(x, y + fh - h)  # the frame's bottom rows at the client's bottom
    border = (W - w) // 2
    top = H - h - border
    # The client area's place: where a sample of its pixels matches best.
    sample = [(x, y) for y in range(0, h, 7) for x in range(0, columns, 7)]

    def misses(left, upper, points):
        return sum(1 for x, y in points
                   if not (0 <= left + x < W and 0 <= upper + y < H) or differs(pic(left + x, upper + y), shown(x, y)))

    left, upper = min(((border + dx, top + dy) for dy in range(-8, 9) for dx in range(-8, 9)),
                      key=lambda p: misses(p[0], p[1], sample))
    far = misses(left, upper, [(x, y) for y in range(h) for x in range(columns)])
    ok = far * 1000 <= columns * h
    print(f"{picture}: client area {columns}x{h} at ({left}, {upper}) against {frame_path}: "
          f"{far} pixels differ by more than 2 levels: {'ok' if ok else 'WRONG'}")
    return 0 if ok else 1


sys.exit(main())
