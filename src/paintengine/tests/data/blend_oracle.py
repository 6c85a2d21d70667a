#!/usr/bin/env python3
"""Expected pixels of the blend node's 32 modes, computed with numpy, compared with what the engine read back.

Input: one binary file of cases. Each case: 8 int32 (mode, components, mask kind 0 none / 1 R / 2 RG,
saturate, pixel count N, source without alpha, 0, 0), 2 float32 (opacity, mask matte), then float32 arrays of N x 4 each: d, s, m
as the program samples them, and got (the output read back, unstored components 0). Tolerance: argv[2].
Prints one line per failing case; exit status 1 when any fails.
"""
import sys
import numpy as np

EPSI = 2.0 ** -12


def rgb_to_hsv(c):
    c = np.clip(c, 0.0, 1.0)
    r, g, b = c[..., 0], c[..., 1], c[..., 2]
    mx = np.maximum(r, np.maximum(g, b))
    mn = np.minimum(r, np.minimum(g, b))
    d = mx - mn
    h = np.where(mx == r, (g - b) / (6 * d + EPSI), np.where(mx == g, 1 / 3 + (b - r) / (6 * d + EPSI),
                                                             2 / 3 + (r - g) / (6 * d + EPSI)))
    h = np.mod(h, 1.0)
    return np.stack([h, d / (mx + EPSI), mx], axis=-1)


def hsv_to_rgb(hsv):
    h, s, v = hsv[..., 0:1], hsv[..., 1:2], hsv[..., 2:3]
    k = np.array([1.0, 2 / 3, 1 / 3])
    p = np.abs(np.mod(h + k, 1.0) * 6 - 3)
    return v * (1 + (np.clip(p - 1, 0, 1) - 1) * s)


def safe_div(a, b):
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(b != 0, a / np.where(b != 0, b, 1), 0)


def burn(s, d):
    return np.where(s == 0, 0.0, np.maximum(1 - safe_div(1 - d, s), 0))


def dodge(s, d):
    return np.where(s == 1, 1.0, np.minimum(safe_div(d, 1 - s), 1))


PER = {
    2: lambda s, d: s,
    3: np.minimum,
    4: lambda s, d: s * d,
    5: burn,
    6: lambda s, d: s + d - 1,
    7: np.maximum,
    8: lambda s, d: 1 - (1 - s) * (1 - d),
    9: dodge,
    10: lambda s, d: s + d,
    11: lambda s, d: np.where(d < 0.5, 2 * d * s, 1 - 2 * (1 - d) * (1 - s)),
    12: lambda s, d: np.where(s < 0.5, 2 * d * s + d * d * (1 - 2 * s), np.sqrt(np.maximum(d, 0)) * (2 * s - 1) + 2 * d * (1 - s)),
    13: lambda s, d: np.where(s < 0.5, 2 * d * s, 1 - 2 * (1 - d) * (1 - s)),
    14: lambda s, d: np.where(s < 0.5, burn(2 * s, d), dodge(2 * s - 1, d)),
    15: lambda s, d: np.where(s < 0.5, np.maximum(d + 2 * s - 1, 0), np.minimum(d + 2 * (s - 0.5), 1)),
    16: lambda s, d: np.where(s < 0.5, np.minimum(d, 2 * s), np.maximum(d, 2 * (s - 0.5))),
    17: lambda s, d: np.abs(d - s),
    18: lambda s, d: 0.5 - 2 * (s - 0.5) * (d - 0.5),
    23: lambda s, d: np.where(s != 0, np.minimum(safe_div(d, s), 1), 1.0),
    24: lambda s, d: np.where(d != 0, np.minimum(safe_div(s, d), 1), 1.0),
    29: lambda s, d: d - s,
    30: lambda s, d: s - d,
    31: lambda s, d: 2 * s + d - 1,
}


def hsv_mode(mode, sc, dc, grey):
    if grey:
        return sc if mode == 22 else dc
    hs, hd = rgb_to_hsv(sc), rgb_to_hsv(dc)
    pick = {19: (hs, hd, hd), 20: (hd, hs, hd), 21: (hs, hs, hd), 22: (hd, hd, hs)}[mode]
    return hsv_to_rgb(np.stack([pick[0][..., 0], pick[1][..., 1], pick[2][..., 2]], axis=-1))


def normalize_safe(v):
    n = np.linalg.norm(v, axis=-1, keepdims=True)
    flat = np.broadcast_to(np.array([0.0, 0.0, 1.0]), v.shape)
    return np.where(n == 0, flat, v / np.where(n == 0, 1, n))


def decode(v, a):
    n = 2 * v - 1
    zero = np.all(n * a[..., None] == 0, axis=-1, keepdims=True)
    nl = np.linalg.norm(n, axis=-1, keepdims=True)
    n = n / np.where(nl == 0, 1, nl)
    z = n[..., 2:3]
    fade = (a[..., None] < 1) & (z < 1)
    phi = a[..., None] * np.arccos(np.clip(z, -1, 1))
    r = np.sqrt(np.maximum(1 - z * z, 0))
    with np.errstate(divide="ignore", invalid="ignore"):
        xy = np.where(r > 0.001, n[..., :2] * np.sin(phi) / np.where(r > 0.001, r, 1),
                      np.concatenate([np.sin(phi), np.zeros_like(phi)], axis=-1))
    faded = np.concatenate([xy, np.cos(phi)], axis=-1)
    n = np.where(fade, faded, n)
    return np.where(zero, np.array([0.0, 0.0, 1.0]), n)


def combine(d, s):
    return normalize_safe(np.concatenate([d[..., :2] + s[..., :2], d[..., 2:3] * s[..., 2:3]], axis=-1))


def oriented(d, s):
    d = d.copy()
    s = s.copy()
    d[..., 2] += 1
    s[..., :2] = -s[..., :2]
    return normalize_safe(d * np.sum(d * s, axis=-1, keepdims=True) - s * d[..., 2:3])


def expected(mode, comps, maskkind, saturate, opacity, matte, d, s, m):
    opa = np.full(d.shape[0], opacity)
    if maskkind == 2:
        opa = opa * (matte + (m[:, 0] - matte) * m[:, 1])
    elif maskkind == 1:
        opa = opa * m[:, 0]
    grey = comps < 4
    ai = 1 if grey else 3
    res = np.zeros_like(d)
    if mode == 0:
        return d.copy()
    if mode in (1, 25) or (mode in (26, 27, 28) and grey):
        return d + (s - d) * opa[:, None]
    if mode in (26, 27, 28):
        func = {26: combine, 27: oriented, 28: lambda a, b: oriented(b, a)}[mode]
        n = func(decode(d[:, :3], d[:, 3]), decode(s[:, :3], s[:, 3] * opa))
        res[:, :3] = 0.5 * n + 0.5
        res[:, 3] = np.where(d[:, 3] + s[:, 3] * opa <= 0, 0.0, 1.0)
        return res
    cs = slice(0, 1) if grey else slice(0, 3)
    sc, dc = s[:, cs], d[:, cs]
    if mode in (19, 20, 21, 22):
        eq = hsv_mode(mode, sc, dc, grey)
    else:
        eq = PER[mode](sc, dc)
    if saturate:
        eq = np.clip(eq, 0, 1)
    srca = s[:, ai] * opa
    if comps == 1:
        res[:, 0] = d[:, 0] + (eq[:, 0] - d[:, 0]) * srca
        return res
    dsta = d[:, ai]
    resa = srca + (1 - srca) * dsta
    with np.errstate(divide="ignore", invalid="ignore"):
        c = (eq * (srca * dsta)[:, None] + dc * (resa - srca)[:, None] + sc * (resa - dsta)[:, None]) / resa[:, None]
    c = np.where(resa[:, None] != 0, c, 0)
    res[:, cs] = c
    res[:, ai] = resa
    return res


def main():
    data = open(sys.argv[1], "rb").read()
    tol = float(sys.argv[2])
    pos = 0
    failed = 0
    while pos < len(data):
        head = np.frombuffer(data, np.int32, 8, pos)
        pos += 32
        opacity, matte = np.frombuffer(data, np.float32, 2, pos).astype(np.float64)
        pos += 8
        mode, comps, maskkind, saturate, n = (int(x) for x in head[:5])
        arrays = []
        for _ in range(4):
            arrays.append(np.frombuffer(data, np.float32, n * 4, pos).reshape(n, 4).astype(np.float64))
            pos += n * 16
        d, s, m, got = arrays
        if head[5]:  # a source without alpha counts as opaque
            s[:, 1 if comps < 4 else 3] = 1.0
        want = expected(mode, comps, maskkind, saturate, opacity, matte, d, s, m)
        want = want[:, :comps]
        g = got[:, :comps]
        if saturate:
            want = np.clip(want, 0, 1)
        err = np.abs(g - want) / np.maximum(1.0, np.abs(want))
        if not np.all(err <= tol):
            i = int(np.argmax(err.max(axis=1)))
            failed += 1
            print("mode %d comps %d mask %d: %d pixels off; pixel %d got %s want %s d %s s %s m %s" % (
                mode, comps, maskkind, int(np.sum(np.any(err > tol, axis=1))), i, g[i], want[i], d[i], s[i], m[i]))
    sys.exit(1 if failed else 0)


main()
