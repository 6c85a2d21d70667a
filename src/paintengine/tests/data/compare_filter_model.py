#!/usr/bin/python3
"""Independent model of a compare filter's result over the fill tests' texture, in numpy.

usage: compare_filter_model.py case.json texels.rgba

The texture below the filter (or the bottom layer) is r = x, g = y, b = 255 * ((x ^ y) & 1), a = 255 on a
size x size grid. An operand reads the texture's mean grey ("texture"), a plain colour's mean ("colour") or
nothing ("none", its offset only). The mask is

  close to:  r = max(tolerance - |a - b|, 0), smoothstep(0, tolerance * width, r) where r > 0, else 0
  greater:   smoothstep(-width / 2, width / 2, a - b)
  lower:     smoothstep(-width / 2, width / 2, b - a)

with width = 1 - hardness and a step where the two edges coincide. "compose" says how it reaches the read-back
texels: "filter" lays (mask, 1, 1, 1) over the texture with Normal at `opacity`; "mask" blends the plain colour
over the texture with the mask (stored with 8 bits) as its coverage. Prints "worst W mismatched M": the
largest difference in 1/255 steps over every component and the number of texels more than one step off.
"""

import json
import sys

import numpy as np


def smooth(e0, e1, x):
    if e0 >= e1:
        return (x >= e0).astype(np.float64)
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def main():
    with open(sys.argv[1]) as f:
        p = json.load(f)
    n = int(p["size"])
    got = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(n, n, 4).astype(np.float64)

    y, x = np.mgrid[0:n, 0:n]
    tex = np.zeros((n, n, 4))
    tex[..., 0] = x / 255.0
    tex[..., 1] = y / 255.0
    tex[..., 2] = np.where(((x ^ y) & 1) == 1, 1.0, 0.0)
    tex[..., 3] = 1.0
    colour = np.array(p["colour"], dtype=np.float64)

    def operand(kind, offset):
        if kind == "texture":
            return tex[..., :3].mean(axis=2)
        if kind == "colour":
            return np.full((n, n), colour.mean())
        return np.full((n, n), float(offset))

    a = operand(p["left"], p["leftOffset"])
    b = operand(p["right"], p["rightOffset"])
    width = 1.0 - float(p["hardness"])
    op = int(p["operation"])
    if op == 0:
        tol = float(p["tolerance"])
        r = np.maximum(tol - np.abs(a - b), 0.0)
        mask = np.where(r > 0.0, smooth(0.0, tol * width, r), 0.0)
    elif op == 2:
        mask = smooth(-width * 0.5, width * 0.5, a - b)
    else:
        mask = smooth(-width * 0.5, width * 0.5, b - a)

    want = tex.copy()
    if p["compose"] == "filter":
        o = float(p["opacity"])
        over = np.stack([mask, np.ones_like(mask), np.ones_like(mask)], axis=2)
        want[..., :3] = tex[..., :3] * (1.0 - o) + over * o
    else:
        m = (np.round(mask * 255.0) / 255.0)[..., None]
        want[..., :3] = tex[..., :3] * (1.0 - m) + colour[None, None, :] * m

    diff = np.abs(got - np.round(want * 255.0))
    print("worst %d mismatched %d" % (int(diff.max()), int((diff.max(axis=2) > 1).sum())))


if __name__ == "__main__":
    main()
