#!/usr/bin/python3
"""Checks a stamp mask drawn from UV stamps against a numpy raster of the stamps' squares.

The description file holds one line "size W H SHIFT", one line "stamp U V S ANGLE NEW" per stamp (NEW is 1
for the stamps of the frame just drawn, 0 for earlier ones), one line "pixels PATH" naming the R16 output
(W x H little-endian uint16, row 0 first), one line "block X Y" per block the frame marked and one line
"kept X Y" per block an earlier frame marked.

The raster covers pixel (x, y) when its centre lies in [U - S/2, U + S/2) x [V - S/2, V + S/2) scaled to
pixels; centres within 1/64 pixel of a square's edge may go either way. Inside the blocks marked by any
frame, the pixels that a frame's stamps cover inside the blocks that frame marked must be 65535 and all
others 0; outside them every pixel must be 0 or 65535 (a square may reach less than a pixel into a block it
does not mark, and what the drawer did there is not specified). The marked
blocks must be exactly the blocks under the new stamps' squares (half side S/2, or 0.75 S for a turned
stamp, the upper corner rounded up only when the square reaches more than a pixel into the next block).
"""
import sys

import numpy as np

# Rasterisers snap vertices to a sub-pixel grid (1/256 pixel on llvmpipe), so centres this close to an edge
# may go either way.
EPS = 1.0 / 64


def main(path):
    stamps, blocks, kept, pixels_path = [], set(), set(), None
    with open(path) as f:
        for line in f:
            word, *rest = line.split()
            if word == "size":
                w, h, shift = (int(v) for v in rest)
            elif word == "stamp":
                u, v, s, a = (float.fromhex(x) for x in rest[:4])
                stamps.append((u, v, s, a, rest[4] == "1"))
            elif word == "pixels":
                pixels_path = rest[0]
            elif word == "block":
                blocks.add((int(rest[0]), int(rest[1])))
            elif word == "kept":
                kept.add((int(rest[0]), int(rest[1])))
    got = np.fromfile(pixels_path, dtype="<u2").reshape(h, w)

    cx = np.arange(w) + 0.5
    cy = np.arange(h) + 0.5
    cover = {False: np.zeros((h, w), bool), True: np.zeros((h, w), bool)}
    unsure = np.zeros((h, w), bool)
    for u, v, s, a, new in stamps:
        x0, x1 = (u - s / 2) * w, (u + s / 2) * w
        y0, y1 = (v - s / 2) * h, (v + s / 2) * h
        inx = (cx >= x0) & (cx < x1)
        iny = (cy >= y0) & (cy < y1)
        nearx = (np.abs(cx - x0) < EPS) | (np.abs(cx - x1) < EPS)
        neary = (np.abs(cy - y0) < EPS) | (np.abs(cy - y1) < EPS)
        spanx = (cx >= x0 - EPS) & (cx < x1 + EPS)
        spany = (cy >= y0 - EPS) & (cy < y1 + EPS)
        inside = iny[:, None] & inx[None, :]
        cover[new] |= inside
        unsure |= (neary[:, None] & spanx[None, :]) | (spany[:, None] & nearx[None, :])

    def region_of(marked):
        r = np.zeros((h, w), bool)
        for bx, by in marked:
            r[by << shift:(by + 1) << shift, bx << shift:(bx + 1) << shift] = True
        return r

    # Each frame draws its stamps inside the blocks it marked.
    now, before = region_of(blocks), region_of(kept)
    region = now | before
    expected = np.where((cover[True] & now) | (cover[False] & before), 65535, 0)
    bad = region & (got != expected) & ~unsure
    bad |= ~region & (got != 0) & (got != 65535)
    if bad.any():
        ys, xs = np.nonzero(bad)
        print(f"{bad.sum()} pixels differ from the raster; first at ({xs[0]}, {ys[0]}): "
              f"got {got[ys[0], xs[0]]}, want {expected[ys[0], xs[0]]}")
        return 1

    cols, rows = -(-w >> shift), -(-h >> shift)
    up = np.float32(1.0) - np.float32(1.0) / np.float32(1 << shift)
    want_blocks = set()
    for u, v, s, a, new in stamps:
        if not new:
            continue
        k = np.float32(0.5 if a == 0.0 else 0.75)
        half = k * np.float32(s)
        u, v = np.float32(u), np.float32(v)
        bx0 = int(max(u - half, np.float32(0)) * np.float32(cols))
        by0 = int(max(v - half, np.float32(0)) * np.float32(rows))
        bx1 = int(min(max(u + half, np.float32(0)) * np.float32(cols) + up, np.float32(cols)))
        by1 = int(min(max(v + half, np.float32(0)) * np.float32(rows) + up, np.float32(rows)))
        for by in range(by0, by1):
            for bx in range(bx0, bx1):
                want_blocks.add((bx, by))
    if blocks != want_blocks:
        print(f"marked blocks differ: {len(blocks - want_blocks)} extra, {len(want_blocks - blocks)} missing")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
