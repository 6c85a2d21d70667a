#!/usr/bin/env python3
"""Reference model of the export's GPU passes, written from their formulas with numpy.

Usage: export_pass_model.py MANIFEST.json
The manifest lists cases; each names a pass ("ao", "uber", "normal"), its settings and its input files (raw
little-endian float32, 8 x 8 x 4, row 0 first). For each case the model writes the expected 8 x 8 x 4 float32
output to the case's "out" path. Absent inputs are null.
"""
import json
import sys

import numpy as np

SIZE = 8


def load(path):
    if path is None:
        return None
    return np.fromfile(path, dtype="<f4").reshape(SIZE, SIZE, 4).astype(np.float64)


def srgb(x):
    x = np.asarray(x, dtype=np.float64)
    return np.where(x <= 0.0031308, 12.92 * x, 1.055 * np.power(np.maximum(x, 0.0), 0.41666) - 0.055)


def mix(a, b, t):
    return a + (b - a) * t


def normalize(v):
    return v / np.linalg.norm(v, axis=-1, keepdims=True)


def ao_pass(case):
    base = load(case["base"])
    if base is None:
        base = np.ones((SIZE, SIZE, 4))  # white
    ao = base[..., 0] + (1.0 - base[..., 3])
    painted = load(case["in0"])
    if painted is not None:
        r = painted[..., 0] * painted[..., 1]
        channel = r + (1.0 - painted[..., 1])
        if case["blending"] == 1:
            ao = channel
        elif case["blending"] == 4:
            ao = ao * channel
    ao = mix(1.0, ao, 1.0)
    out = np.zeros((SIZE, SIZE, 4))
    out[..., 0] = np.clip(ao, 0.0, 1.0)  # stored as GL_R8
    return out


def uber_pass(case):
    zero = np.zeros((SIZE, SIZE, 4))
    t0 = load(case["in0"])
    t1 = load(case["in1"])
    t0 = zero if t0 is None else t0
    t1 = zero if t1 is None else t1

    def metallic(v):
        return v[..., 0]

    def roughness(v):
        return v[..., 0] + 0.3 * (1.0 - v[..., 1])

    def base_color(v):
        return v[..., :3] + 0.5 * (1.0 - v[..., 3:4])

    def alpha(p, q):
        return p + q * (1.0 - p)

    grey = lambda x: np.repeat(x[..., None], 3, axis=-1)
    mode = case["mode"]
    if mode == 0:
        rgb, a = srgb(mix(0.04, base_color(t1), metallic(t0)[..., None])), alpha(t0[..., 1], t1[..., 3])
    elif mode == 1:
        rgb, a = srgb(base_color(t1) * (1.0 - metallic(t0))[..., None]), alpha(t0[..., 1], t1[..., 3])
    elif mode == 2:
        rgb, a = grey(1.0 - roughness(t0)), t0[..., 1]
    elif mode == 3:
        rgb, a = srgb(base_color(t0)), t0[..., 3]
    elif mode == 4:
        rgb, a = grey(0.5 * (metallic(t0) + 1.0 - roughness(t1))), alpha(t0[..., 1], t1[..., 1])
    elif mode == 5:
        rgb = mix(1.0, srgb(base_color(t0)), srgb(metallic(t1))[..., None])
        a = alpha(t1[..., 1], t0[..., 3])
    elif mode == 6:
        rgb, a = grey(mix(2.0 / (np.sqrt(0.04) + 1.0) - 1.0, 0.0, metallic(t0))), t0[..., 3]
    elif mode == 7:
        rgb, a = grey((1.0 - roughness(t0)) ** 2), t0[..., 1]
    elif mode == 8:
        rgb, a = grey(mix(0.04, 1.0, metallic(t0))), t0[..., 1]
    else:
        rgb, a = np.broadcast_to([1.0, 0.0, 0.0], (SIZE, SIZE, 3)), np.ones((SIZE, SIZE))
    return np.concatenate([rgb, a[..., None]], axis=-1)


def unpack(v, y):
    out = np.zeros(v.shape[:-1] + (3,))
    for index in np.ndindex(v.shape[:-1]):
        texel = v[index]
        if texel[3] == 0.0 or not texel[:3].any():
            out[index] = (0.0, 0.0, 1.0)
            continue
        n = texel[:3] / texel[3] * 2.0 - 1.0
        n[1] *= y
        n[2] = max(0.001, n[2])
        n = n / np.linalg.norm(n)
        if texel[3] < 1.0 and n[2] < 1.0:
            phi = texel[3] * np.arccos(n[2])
            n[:2] = n[:2] * np.sin(phi) / np.sqrt(1.0 - n[2] ** 2)
            n[2] = np.cos(phi)
        out[index] = n
    return out


def oriented(b, o):
    b = b.copy()
    o = o.copy()
    b[..., 2] += 1.0
    o[..., :2] = -o[..., :2]
    d = np.sum(b * o, axis=-1, keepdims=True)
    return normalize(b * d - o * b[..., 2:3])


def normal_pass(case):
    gradient = load(case["in0"])
    painted = load(case["in1"])
    base = load(case["base"])
    if base is None:
        base = np.broadcast_to([0.5, 0.5, 1.0, 1.0], (SIZE, SIZE, 4)).copy()  # flat normal
    if gradient is None:
        nh = np.broadcast_to([0.0, 0.0, 1.0], (SIZE, SIZE, 3)).copy()
    else:
        nh = normalize(np.concatenate([gradient[..., :2], np.full((SIZE, SIZE, 1), 400.0)], axis=-1))
    base_y = -1.0 if case["syscoord"] != 0 else 1.0
    n = oriented(unpack(base, base_y), nh)
    if painted is not None:
        c = unpack(painted, 1.0)
        if case["blending"] == 1:
            n = oriented(nh, c)
        elif case["blending"] == 26:
            n = oriented(n, c)
    n[..., 1] *= -1.0 if case["directX"] else 1.0
    return np.concatenate([n * 0.5 + 0.5, np.ones((SIZE, SIZE, 1))], axis=-1)


PASSES = {"ao": ao_pass, "uber": uber_pass, "normal": normal_pass}

with open(sys.argv[1], encoding="utf-8") as manifest:
    cases = json.load(manifest)
for case in cases:
    PASSES[case["pass"]](case).astype("<f4").tofile(case["out"])
