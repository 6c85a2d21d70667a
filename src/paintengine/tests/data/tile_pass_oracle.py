#!/usr/bin/env python3
"""Expected pixels of tile passes, computed with numpy, compared with what the engine read back.

Each line of the manifest describes one output tile:
  name op W H C dx0 dy0 dx1 dy1 preserve grown ox0 oy0 ox1 oy1 d s m old got
op is "copy" (result = d) or "blend" (result = max(d, s * m.r)); the o* rectangle is the tile's old content
bounds (x0 >= x1 when it had none). Arrays are raw uint8 rows of W x H x C. Exit status 1 on a mismatch.
"""
import sys
import numpy as np


def load(path, w, h, c):
    return np.fromfile(path, dtype=np.uint8).reshape(h, w, c)


def empty(r):
    return not (r[0] < r[2] and r[1] < r[3])


def unite(a, b):
    if empty(a):
        return b
    if empty(b):
        return a
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def grown_bounds(r, inner, w, h):
    """Bounding box of the pixels of r outside inner, by brute force over a mask."""
    if empty(inner):
        return r
    mask = np.zeros((h, w), dtype=bool)
    mask[r[1]:r[3], r[0]:r[2]] = True
    mask[inner[1]:inner[3], inner[0]:inner[2]] = False
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return (0, 0, 0, 0)
    return (int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1)


def expected(op, w, h, c, dest, preserve, grown, old_rect, d, s, m, old):
    if op == "copy":
        res = d.astype(np.int64)
    else:
        sm = np.rint(s.astype(np.float64) * m[..., :1].astype(np.float64) / 255.0)
        res = np.maximum(d.astype(np.int64), sm.astype(np.int64))
    outside = not empty(old_rect) and (
        old_rect[0] < dest[0] or old_rect[1] < dest[1] or old_rect[2] > dest[2] or old_rect[3] > dest[3])
    kept = not empty(old_rect) and (preserve or outside)
    if not kept:
        old_rect = (0, 0, 0, 0)
    r = unite(dest, old_rect)
    if grown and r != old_rect:
        dest = unite(dest, grown_bounds(r, old_rect, w, h))
    out = np.zeros((h, w, c), dtype=np.int64)
    if kept:
        out[old_rect[1]:old_rect[3], old_rect[0]:old_rect[2]] = old[old_rect[1]:old_rect[3], old_rect[0]:old_rect[2]]
    out[dest[1]:dest[3], dest[0]:dest[2]] = res[dest[1]:dest[3], dest[0]:dest[2]]
    return out


def main():
    failures = 0
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        name, op = f[0], f[1]
        w, h, c = int(f[2]), int(f[3]), int(f[4])
        dest = tuple(int(v) for v in f[5:9])
        preserve, grown = f[9] == "1", f[10] == "1"
        old_rect = tuple(int(v) for v in f[11:15])
        d, s, m, old, got = (load(p, w, h, c) for p in f[15:20])
        want = expected(op, w, h, c, dest, preserve, grown, old_rect, d, s, m, old)
        diff = np.argwhere(want != got.astype(np.int64))
        if len(diff):
            y, x, k = diff[0]
            print(f"{name}: {len(diff)} values differ; first at x={x} y={y} c={k}: "
                  f"want {want[y, x, k]} got {got[y, x, k]}", file=sys.stderr)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
