#!/usr/bin/python3
"""Checks a stamp mask drawn from UV stamps against a numpy raster of the stamps' squares.

The description file holds one line "size W H SHIFT", one line "stamp U V S ANGLE NEW" per stamp (NEW is 1
for the stamps of the frame just drawn, 0 for earlier ones), one line "pixels PATH" naming the R16 output
(W x H little-endian uint16, row 0 first), one line "block X Y" per block the frame marked and one line
"kept X Y" per block an earlier frame marked.

A stamp's side S is a fraction of the output's width on both axes: the raster covers pixel (x, y) when its
centre lies in [U W - S W/2, U W + S W/2) x [V H - S W/2, V H + S W/2); centres within 1/64 pixel of a
square's edge may go either way. Every other pixel the stamps cover must be 65535 and every pixel they do
not cover 0. Every pixel that is not 0 must lie in a block some frame marked, every pixel a new stamp
covers in a block this frame marked, and this frame must mark no block that its new stamps' squares do not
come within a pixel of (half side S W/2, or 0.75 S W for a turned stamp).
"""
import sys

import numpy as np

# Rasterisers snap vertices to a sub-pixel grid (1/256 pixel on llvmpipe), so centres this close to an edge
# may go either way.
EPS = 1.0 / 64


def fail(message):
    print(message)
    return 1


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
        if a != 0.0:
            return fail("the raster holds unturned stamps only")
        half = s * w / 2
        x0, x1 = u * w - half, u * w + half
        y0, y1 = v * h - half, v * h + half
        inx = (cx >= x0) & (cx < x1)
        iny = (cy >= y0) & (cy < y1)
        nearx = (np.abs(cx - x0) < EPS) | (np.abs(cx - x1) < EPS)
        neary = (np.abs(cy - y0) < EPS) | (np.abs(cy - y1) < EPS)
        spanx = (cx >= x0 - EPS) & (cx < x1 + EPS)
        spany = (cy >= y0 - EPS) & (cy < y1 + EPS)
        cover[new] |= iny[:, None] & inx[None, :]
        unsure |= (neary[:, None] & spanx[None, :]) | (spany[:, None] & nearx[None, :])

    def region_of(marked):
        r = np.zeros((h, w), bool)
        for bx, by in marked:
            r[by << shift:(by + 1) << shift, bx << shift:(bx + 1) << shift] = True
        return r

    now, before = region_of(blocks), region_of(kept)
    outside = (got != 0) & ~(now | before)
    if outside.any():
        ys, xs = np.nonzero(outside)
        return fail(f"{outside.sum()} changed pixels lie outside the marked blocks; first at ({xs[0]}, {ys[0]}) "
                    f"in block ({xs[0] >> shift}, {ys[0] >> shift})")
    missed = cover[True] & ~unsure & ~now
    if missed.any():
        ys, xs = np.nonzero(missed)
        return fail(f"new stamps cover {missed.sum()} pixels of unmarked blocks; first at ({xs[0]}, {ys[0]})")

    expected = np.where(cover[True] | cover[False], 65535, 0)
    bad = (got != expected) & ~unsure
    if bad.any():
        ys, xs = np.nonzero(bad)
        return fail(f"{bad.sum()} pixels differ from the raster; first at ({xs[0]}, {ys[0]}): "
                    f"got {got[ys[0], xs[0]]}, want {expected[ys[0], xs[0]]}")

    # No block beyond a pixel of the new squares.
    reach = np.zeros((h, w), bool)
    for u, v, s, a, new in stamps:
        if not new:
            continue
        half = s * w * (0.5 if a == 0.0 else 0.75) + 1
        inx = (cx >= u * w - half) & (cx < u * w + half)
        iny = (cy >= v * h - half) & (cy < v * h + half)
        reach |= iny[:, None] & inx[None, :]
    far = [b for b in blocks if not reach[b[1] << shift:(b[1] + 1) << shift, b[0] << shift:(b[0] + 1) << shift].any()]
    if far:
        return fail(f"{len(far)} marked blocks lie beyond the new stamps, e.g. {sorted(far)[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
