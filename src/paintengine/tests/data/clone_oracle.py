#!/usr/bin/env python3
"""Checks a clone stroke's read-back against the render without it.

Arguments: before.rgba after.rgba squares.txt width height shift_x shift_y
The two images are raw RGBA8 of width x height. squares.txt holds one destination stamp a line: "u v su sv"
(centre, and side in u and in v, all in UV). Inside the union of the destination squares the clone must show the content before, moved
by (shift_x, shift_y) texels; outside it nothing may change. Texels whose centre lies within one texel of the
footprint's outline are left out (the soft edge). Prints the wrong texel count, then the number of painted texels
inside the footprint (so that an empty copy cannot pass).
"""
import sys

import numpy as np


def main():
    before_path, after_path, squares_path, width, height, sx, sy = sys.argv[1:8]
    w, h = int(width), int(height)
    sx, sy = int(sx), int(sy)
    before = np.fromfile(before_path, dtype=np.uint8).reshape(h, w, 4).astype(np.int32)
    after = np.fromfile(after_path, dtype=np.uint8).reshape(h, w, 4).astype(np.int32)
    u = ((np.arange(w) + 0.5) / w)[np.newaxis, :].repeat(h, axis=0)
    v = ((np.arange(h) + 0.5) / h)[:, np.newaxis].repeat(w, axis=1)
    inside = np.zeros((h, w), dtype=bool)
    grown = np.zeros((h, w), dtype=bool)
    shrunk = np.zeros((h, w), dtype=bool)
    # One texel in u and in v.
    mu, mv = 1.0 / w, 1.0 / h
    for line in open(squares_path):
        if not line.strip():
            continue
        cu, cv, su, sv = (float(t) for t in line.split())
        hu, hv = su / 2, sv / 2
        du = np.abs(u - cu)
        dv = np.abs(v - cv)
        inside |= (du < hu) & (dv < hv)
        grown |= (du < hu + mu) & (dv < hv + mv)
        shrunk |= (du < hu - mu) & (dv < hv - mv)
    # Within a texel of the footprint's outline.
    edge = grown & ~shrunk
    moved = np.zeros_like(before)
    ys, xs = np.mgrid[0:h, 0:w]
    src_y = ys - sy
    src_x = xs - sx
    ok = (src_y >= 0) & (src_y < h) & (src_x >= 0) & (src_x < w)
    moved[ok] = before[src_y[ok], src_x[ok]]
    want = np.where(inside[..., np.newaxis], moved, before)
    diff = np.abs(after - want).max(axis=2)
    wrong = (diff > 2) & ~edge
    painted = inside & ~edge & (moved[..., 3] > 0)
    print(int(wrong.sum()), int(painted.sum()))


if __name__ == "__main__":
    main()
