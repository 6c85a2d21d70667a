#!/usr/bin/python3
"""An independent numpy model of a plain-colour fill over nothing on the quad scene, checked against the engine's
read-back texels. The importer centres and scales the scene, so the quad's position at (u, v) is (2u - 1, 2v - 1, 0)
and its normal +z.

Usage: fill_projection_model.py PARAMS.json TEXELS.rgba
PARAMS: {"size": N, "projection": P, "colour": [r, g, b], "opacity": o, "wrap": w, "dddWrap": d,
         "uv": [tx, ty, rotation, sx, sy], "position": [3], "euler": [3], "boxSize": [3],
         "depthCulling": bool, "depthHardness": h, "angleCulling": bool, "angle": a, "angleHardness": h}
TEXELS: N x N RGBA bytes, row 0 at v = 0.
Prints "covered C wanted D worst W mismatched M" (C and D texels of some alpha) (W in 1/255 steps, M texels more than one step off) and exits 0.
"""
import json
import math
import sys

import numpy as np


def rotation(axis, t):
    c, s = math.cos(t), math.sin(t)
    m = np.eye(3)
    i, j = (axis + 1) % 3, (axis + 2) % 3
    m[i, i], m[i, j], m[j, i], m[j, j] = c, -s, s, c
    return m


def smooth(e0, e1, x):
    # Equal edges: a hard step at the edge.
    if e0 == e1:
        return (x >= e0).astype(float)
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def model(p):
    n = p["size"]
    centres = (np.arange(n) + 0.5) / n
    u, v = np.meshgrid(centres, centres)  # v down the rows
    a = np.full((n, n), float(p["opacity"]))
    proj = p["projection"]
    wrap = 3 if proj == 2 else p["wrap"]
    if proj == 0:
        tx, ty, rot, sx, sy = p["uv"]
        c, s = math.cos(-rot), math.sin(-rot)
        x, y = u - tx - 0.5, v - ty - 0.5
        su = sx * (c * x - s * y) + 0.5
        sv = sy * (s * x + c * y) + 0.5
        if not wrap & 1:
            a *= np.abs(su - 0.5) <= 0.5
        if not wrap & 2:
            a *= np.abs(sv - 0.5) <= 0.5
    else:
        size = [1e6 if z == 0 else 1.0 / z for z in p["boxSize"]]
        e = p["euler"]
        m = np.diag(size) @ rotation(2, -e[2]) @ rotation(1, -e[1]) @ rotation(0, -e[0])
        pos = np.stack([2 * u - 1 - p["position"][0], 2 * v - 1 - p["position"][1], np.full_like(u, -p["position"][2])], -1)
        q = pos @ m.T
        aq = np.abs(q)
        rows = m / np.linalg.norm(m, axis=1, keepdims=True)
        nrm = rows @ np.array([0.0, 0.0, 1.0])
        nrm = nrm / np.linalg.norm(nrm)
        repeat = p["dddWrap"] == 1
        if proj == 1:
            if not repeat:
                a *= np.maximum(aq[..., 0], aq[..., 1]) <= 1
            if p["depthCulling"]:
                a *= 1 - smooth(p["depthHardness"], 1.0, aq[..., 2])
            if p["angleCulling"]:
                beg = math.pi * p["angle"] - math.pi / 4 * (1 - p["angleHardness"])
                end = math.pi * p["angle"]
                a *= 1 - smooth(beg, end, np.full_like(u, math.acos(max(-1.0, min(1.0, nrm[2])))))
        elif proj == 3:
            if not repeat:
                a *= (q * q).sum(-1) <= 1
            a *= ~((q[..., 0] == 0) & (q[..., 2] == 0))
        elif proj in (4, 5):
            if not repeat:
                a *= (aq[..., 1] <= 1) & (q[..., 0] ** 2 + q[..., 2] ** 2 <= 1)
            if proj == 4:
                a *= ~((q[..., 0] == 0) & (q[..., 2] == 0))
        elif proj == 2:
            if not repeat:
                a *= np.all(aq <= 1, -1)
    out = np.zeros((n, n, 4))
    on = a > 0
    out[on, 0:3] = p["colour"]
    out[..., 3] = a
    return out


def main():
    with open(sys.argv[1]) as f:
        params = json.load(f)
    n = params["size"]
    seen = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(n, n, 4).astype(int)
    want = np.rint(model(params) * 255).astype(int)
    diff = np.abs(seen - want).max(-1)
    print("covered %d wanted %d worst %d mismatched %d" % (int((seen[..., 3] > 0).sum()), int((want[..., 3] > 0).sum()), diff.max(), int((diff > 1).sum())))


if __name__ == "__main__":
    main()
