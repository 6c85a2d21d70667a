#!/usr/bin/python3
"""An independent model of a bitmap fill over nothing, sampled with nearest filtering and a repeating wrap,
checked against the engine's read-back texels. The bitmap is read from its PNG file with PIL.

In UV projection the texel's own UV is transformed. With "planar" the fill projects along the box's z onto the
quad scene (position (2u - 1, 2v - 1, 0)): the box maps a point p to q = diag(1 / size) Rz Ry Rx (p - position)
(the rotations by minus the Euler angles), the UV transformation takes q.xy / 2 + 1/2, and outside
max(|q.x|, |q.y|) <= 1 nothing is painted unless the box repeats.

Usage: bitmap_fill_model.py PARAMS.json TEXELS.rgba
PARAMS: {"size": N, "png": path, "uv": [tx, ty, rotation, sx, sy], "srgb": bool, "opacity": o,
         "planar": {"position": [3], "euler": [3], "boxSize": [3], "repeat": bool} (optional)}
TEXELS: N x N RGBA bytes, row 0 at v = 0. The channel holds linear values; an sRGB bitmap is decoded first.
Prints "worst W mismatched M" over the closest of the models (W in 1/255 steps, M texels more than one step off) and exits 0.
"""
import json
import math
import sys

import numpy as np
from PIL import Image

from fill_projection_model import rotation


def srgb_to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def model(p):
    n = p["size"]
    # PNG rows run top-down; the texture's row 0 is the bottom one.
    image = np.flipud(np.asarray(Image.open(p["png"]).convert("RGBA"), dtype=float) / 255.0)
    h, w = image.shape[:2]
    centres = (np.arange(n) + 0.5) / n
    u, v = np.meshgrid(centres, centres)  # v down the rows
    covered = np.ones((n, n))
    planar = p.get("planar")
    if planar:
        e = planar["euler"]
        m = np.diag([1.0 / z for z in planar["boxSize"]]) @ rotation(2, -e[2]) @ rotation(1, -e[1]) @ rotation(0, -e[0])
        o = planar["position"]
        pos = np.stack([2 * u - 1 - o[0], 2 * v - 1 - o[1], np.full_like(u, -o[2])], -1)
        q = pos @ m.T
        if not planar["repeat"]:
            covered = (np.maximum(np.abs(q[..., 0]), np.abs(q[..., 1])) <= 1).astype(float)
        u, v = q[..., 0] * 0.5 + 0.5, q[..., 1] * 0.5 + 0.5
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
            out[..., 0:3] = rgb * covered[..., None]
            out[..., 3] = texel[..., 3] * p["opacity"] * covered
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
