#!/usr/bin/python3
"""An independent model of a bitmap fill in UV projection over nothing, sampled with nearest filtering and a
repeating wrap, checked against the engine's read-back texels. The bitmap is read from its PNG file with PIL.

Usage: bitmap_fill_model.py PARAMS.json TEXELS.rgba
PARAMS: {"size": N, "png": path, "uv": [tx, ty, rotation, sx, sy], "srgb": bool, "opacity": o}
TEXELS: N x N RGBA bytes, row 0 at v = 0. The channel holds linear values; an sRGB bitmap is decoded first.
Prints "worst W mismatched M" over the closest of the models (W in 1/255 steps, M texels more than one step off) and exits 0.
"""
import json
import math
import sys

import numpy as np
from PIL import Image


def srgb_to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def model(p):
    n = p["size"]
    # PNG rows run top-down; the texture's row 0 is the bottom one.
    image = np.flipud(np.asarray(Image.open(p["png"]).convert("RGBA"), dtype=float) / 255.0)
    h, w = image.shape[:2]
    centres = (np.arange(n) + 0.5) / n
    u, v = np.meshgrid(centres, centres)  # v down the rows
    tx, ty, rot, sx, sy = p["uv"]
    c, s = math.cos(-rot), math.sin(-rot)
    x, y = u - tx - 0.5, v - ty - 0.5
    su = sx * (c * x - s * y) + 0.5
    sv = sy * (s * x + c * y) + 0.5
    # Where a sample lies within a thousandth of a texel of an edge, either texel is a right nearest read: every
    # such choice is a model, and a texel matches when one of them does.
    outs = []
    for du in (-1e-3, 0.0, 1e-3):
        for dv in (-1e-3, 0.0, 1e-3):
            col = np.floor(su * w + du).astype(int) % w
            row = np.floor(sv * h + dv).astype(int) % h
            texel = image[row, col]
            rgb = texel[..., 0:3]
            if p["srgb"]:
                rgb = srgb_to_linear(rgb)
            out = np.zeros((n, n, 4))
            out[..., 0:3] = rgb
            out[..., 3] = texel[..., 3] * p["opacity"]
            outs.append(out)
    return outs


def main():
    with open(sys.argv[1]) as f:
        params = json.load(f)
    n = params["size"]
    seen = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(n, n, 4).astype(int)
    diff = np.min([np.abs(seen - np.rint(m * 255).astype(int)).max(-1) for m in model(params)], axis=0)
    print("worst %d mismatched %d" % (diff.max(), int((diff > 1).sum())))


if __name__ == "__main__":
    main()
