#!/usr/bin/env python3
"""Expected texels of the tile conversion, computed with numpy from the conversion's rules and constants.

Input (argv[1]): JSON list of cases, each {"pixels": N x 4 floats (flat) as the input texture samples them (GL row 0
first), "alpha": N floats of the supplementary alpha or null, "width", "height", "inCount", "outCount",
"params": the seven conversion parameters, "flags", "srgbStorage": the output stores sRGB-encoded bytes, "unorm": it stores fixed-point values in 0..1}.
Output (argv[2]): per case N x 4 floats as glGetTexImage(GL_RGBA, GL_FLOAT) reads the output back (missing
components 0, alpha 1), in the stored form (sRGB-encoded for sRGB storage), whitespace separated.
"""
import json
import sys

import numpy as np


def to_linear(c):
    return np.where(c <= 0.04045, c * 0.0773993808, np.power(np.maximum(c + 0.055, 0.0) * 0.9478673, 2.4))


def to_srgb(c):
    return np.where(c <= 0.0031308, 12.92 * c, np.power(np.maximum(c, 0.0), 0.41666) * 1.055 - 0.055)


def encode_exact(c):
    """What an sRGB framebuffer stores for a linear value (the standard curve, 1/2.4)."""
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, 12.92 * c, 1.055 * np.power(c, 1.0 / 2.4) - 0.055)


def expected(case):
    s = np.array(case["pixels"], dtype=np.float64).reshape(-1, 4)
    n = s.shape[0]
    sa = np.array(case["alpha"], dtype=np.float64) if case["alpha"] is not None else np.zeros(n)
    supp = case["alpha"] is not None
    p = list(case["params"])
    f = case["flags"]
    in_count, out_count = case["inCount"], case["outCount"]
    if f & 128:
        p = [0, 1, 1, 1, 3, 3, 0]
    if supp and in_count == 1:
        in_count = 2
    normal = (5, 6)
    if (p[1] in normal) != (p[2] in normal):
        p[1] = p[2] = 1
    if in_count == 1:
        p[4] = 3
    if out_count == 1:
        supp = False
    if p[4] == 3 or (p[4] == 2 and p[5] == 3):
        p[4] = p[5] = 3
    cin, cout, ina, outa = p[1], p[2], p[4], p[5]
    if cin == cout:
        cin = cout = 1

    if in_count == 1:
        a = np.ones(n)
    elif supp:
        a = sa
    elif in_count == 2:
        a = s[:, 1]
    else:
        a = s[:, 3]
    grey = in_count <= 2 or out_count <= 2
    if f & 128:
        c = s[:, 1] if in_count <= 2 else s[:, 3]
    elif in_count == 4 and out_count <= 2:
        if f & 16:
            c = s[:, 0]
        elif f & 32:
            c = s[:, 1]
        elif f & 64:
            c = s[:, 2]
        else:
            c = (s[:, 0] + s[:, 1] + s[:, 2]) / 3.0
    elif grey:
        c = s[:, 0]
    else:
        c = s[:, :3].copy()
    c = c.reshape(n, -1)
    aa = a.reshape(n, 1)
    if ina == 1:
        c = np.where(aa != 0, c / np.where(aa != 0, aa, 1.0), c)
    if cin == 2:
        c = to_linear(c)
    if cin == 4:
        c = 2.0 * c - 1.0
    if (cin == 6) != (cout == 6):
        if c.shape[1] == 3:
            c[:, 1] = 1.0 - c[:, 1]
        elif f & 32:
            c = 1.0 - c
    if cout == 4:
        c = 0.5 * c + 0.5
    if cout == 2:
        c = to_srgb(c)
    if outa == 1:
        c = c * aa

    if out_count == 2:
        o = np.stack([c[:, 0], a, a, a], axis=1)
    elif out_count == 1:
        o = np.repeat(c[:, :1], 4, axis=1)
    elif c.shape[1] == 1:
        o = np.concatenate([np.repeat(c, 3, axis=1), aa], axis=1)
    else:
        o = np.concatenate([c, aa], axis=1)
    if case["srgbStorage"]:
        o[:, :3] = encode_exact(o[:, :3])
    if case["unorm"]:
        o = np.clip(o, 0.0, 1.0)
    if out_count == 1:
        o[:, 1:3] = 0.0
        o[:, 3] = 1.0
    elif out_count == 2:
        o[:, 2] = 0.0
        o[:, 3] = 1.0
    if f & 1:
        w, h = case["width"], case["height"]
        o = o.reshape(h, w, 4)[::-1].reshape(n, 4)
    return o


def main():
    with open(sys.argv[1]) as f:
        cases = json.load(f)
    with open(sys.argv[2], "w") as out:
        for case in cases:
            out.write(" ".join("%.9g" % v for v in expected(case).ravel()) + "\n")


if __name__ == "__main__":
    main()
