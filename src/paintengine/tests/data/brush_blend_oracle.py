#!/usr/bin/env python3
"""Expected pixels of the brush blend and colourise renderers, computed with numpy, compared with the read-back.

Input: one binary file of cases. Each case: 8 int32 (kind 0 straight colour / 1 normal / 2 colourise, output
components, stamp components, has background, has stamps, has mask, projection, pixel count N), 5 float32
(opacity, colour r g b a), then float32 arrays of N x 4: background, stamps, mask as the programs sample them
(missing components 0, a missing alpha 1; an absent input zeros, an absent mask ones) and got (the output read
back, unstored components 0). Tolerance: argv[2], relative above 1. Prints one line per failing case; exit status 1 when any fails.
"""
import struct
import sys
import numpy as np


def normalize_safe(v):
    n = np.linalg.norm(v, axis=-1, keepdims=True)
    flat = np.zeros_like(v)
    flat[..., 2] = 1.0
    return np.where(n > 0, v / np.where(n > 0, n, 1), flat)


def fade_flat(n, a):
    # The tilt angle scaled by a, the azimuth kept.
    a = a[..., None]
    z = np.clip(n[..., 2:3], -1.0, 1.0)
    phi = a * np.arccos(z)
    s = np.sqrt(np.maximum(1.0 - z * z, 0.0))
    k = np.where(s > 0, np.sin(phi) / np.where(s > 0, s, 1), 0.0)
    out = np.concatenate([n[..., 0:2] * k, np.cos(phi)], axis=-1)
    return np.where((a < 1.0) & (z < 1.0), out, n)


def normal_blend(d, s, m, opacity, projection):
    zero = np.all(s == 0, axis=-1)
    if projection:
        n = s[..., 0:3] / 32768.0
        n = np.where(s[..., 3:4] != 0, n / np.where(s[..., 3:4] != 0, s[..., 3:4], 1), n)
    else:
        n = np.concatenate([s[..., 0:2], 1.0 - s[..., 3:4]], axis=-1)
    n = normalize_safe(n)
    a = opacity * m[..., 0]
    n = fade_flat(n, a)
    n = np.where(zero[..., None], np.array([0.0, 0.0, 1.0]), n)
    a = np.where(zero, 0.0, a)
    u = d[..., 0:3] * 2.0 - 1.0
    du = u * d[..., 3:4]
    dn = np.where(np.all(du == 0, axis=-1)[..., None], np.array([0.0, 0.0, 1.0]), fade_flat(normalize_safe(u), d[..., 3]))
    c = normalize_safe(np.concatenate([dn[..., 0:2] + n[..., 0:2], dn[..., 2:3] * n[..., 2:3]], axis=-1))
    out = np.concatenate([0.5 * c + 0.5, np.where(d[..., 3:4] + a[..., None] > 0, 1.0, 0.0)], axis=-1)
    return out


def colour_blend(kind, d, s, m, opacity, colour, out_components, stamp_components):
    grey = out_components <= 2
    ci = [0] if grey else [0, 1, 2]
    ai = 1 if grey else 3
    s = s.copy()
    if kind == 2:
        if out_components != 4:
            # A grey request gets the mean of the colour components.
            colour = [sum(colour[0:3]) / 3.0] * 3 + [colour[3]]
        alpha = s[:, 0] * colour[3]
        for c in ci:
            s[:, c] = colour[c]
    else:
        alpha = s[:, 1] if (grey and stamp_components == 2) else s[:, 3]
        nz = alpha != 0
        for c in ci:
            s[:, c] = np.where(nz, s[:, c] / np.where(nz, alpha, 1), s[:, c])
    a = alpha * m[:, 0] * opacity
    out = np.zeros_like(d)
    if out_components == 1:
        out[:, 0] = d[:, 0] + (s[:, 0] - d[:, 0]) * a
        return out
    f = (1.0 - a) * d[:, ai]
    ra = a + f
    nz = ra != 0
    for c in ci:
        out[:, c] = np.where(nz, (d[:, c] * f + s[:, c] * a) / np.where(nz, ra, 1), 0.0)
    out[:, ai] = ra
    return out


def main():
    data = open(sys.argv[1], 'rb').read()
    tolerance = float(sys.argv[2])
    pos = 0
    failures = 0
    index = 0
    while pos < len(data):
        kind, outc, stampc, hd, hs, hm, proj, n = struct.unpack_from('<8i', data, pos)
        pos += 32
        opacity, r, g, b, a = struct.unpack_from('<5f', data, pos)
        pos += 20
        arrays = []
        for _ in range(4):
            arrays.append(np.frombuffer(data, '<f4', n * 4, pos).reshape(n, 4).astype(np.float64))
            pos += n * 16
        d, s, m, got = arrays
        if kind == 1:
            want = normal_blend(d, s, m, opacity, proj)
        else:
            want = colour_blend(kind, d, s, m, opacity, [r, g, b, a], outc, stampc)
        stored = 4 if kind == 1 else outc
        # Straight colour divided by a small alpha is large: half floats hold it to a relative precision.
        diff = np.abs(got[:, :stored] - want[:, :stored]) / np.maximum(1.0, np.abs(want[:, :stored]))
        if not np.all(diff <= tolerance):
            i = int(np.argmax(np.max(diff, axis=1)))
            print('case %d (kind %d, %d components): pixel %d got %s want %s'
                  % (index, kind, outc, i, got[i, :stored], want[i, :stored]))
            failures += 1
        index += 1
    sys.exit(1 if failures else 0)


main()
