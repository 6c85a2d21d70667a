#!/usr/bin/env python3
"""Checks a clone stroke's read-back against the render without it.

Arguments: before.rgba after.rgba squares.txt size shift_x shift_y
The two images are raw RGBA8 of size x size. squares.txt holds one destination stamp a line: "u v s" (centre
and side in UV). Inside the union of the destination squares the clone must show the content before, moved
by (shift_x, shift_y) texels; outside it nothing may change. Texels whose centre lies within one texel of the
footprint's outline are left out (the soft edge). Prints the wrong texel count, then the number of painted texels
inside the footprint (so that an empty copy cannot pass).
"""
import sys

import numpy as np


def main():
    before_path, after_path, squares_path, size, sx, sy = sys.argv[1:7]
    n = int(size)
    sx, sy = int(sx), int(sy)
    before = np.fromfile(before_path, dtype=np.uint8).reshape(n, n, 4).astype(np.int32)
    after = np.fromfile(after_path, dtype=np.uint8).reshape(n, n, 4).astype(np.int32)
    centres = (np.arange(n) + 0.5) / n
    u = centres[np.newaxis, :].repeat(n, axis=0)
    v = centres[:, np.newaxis].repeat(n, axis=1)
    inside = np.zeros((n, n), dtype=bool)
    grown = np.zeros((n, n), dtype=bool)
    shrunk = np.zeros((n, n), dtype=bool)
    margin = 1.0 / n
    for line in open(squares_path):
        if not line.strip():
            continue
        cu, cv, s = (float(t) for t in line.split())
        h = s / 2
        du = np.abs(u - cu)
        dv = np.abs(v - cv)
        inside |= (du < h) & (dv < h)
        grown |= (du < h + margin) & (dv < h + margin)
        shrunk |= (du < h - margin) & (dv < h - margin)
    # Within a texel of the footprint's outline.
    edge = grown & ~shrunk
    moved = np.zeros_like(before)
    ys, xs = np.mgrid[0:n, 0:n]
    src_y = ys - sy
    src_x = xs - sx
    ok = (src_y >= 0) & (src_y < n) & (src_x >= 0) & (src_x < n)
    moved[ok] = before[src_y[ok], src_x[ok]]
    want = np.where(inside[..., np.newaxis], moved, before)
    diff = np.abs(after - want).max(axis=2)
    wrong = (diff > 2) & ~edge
    painted = inside & ~edge & (moved[..., 3] > 0)
    print(int(wrong.sum()), int(painted.sum()))


if __name__ == "__main__":
    main()
