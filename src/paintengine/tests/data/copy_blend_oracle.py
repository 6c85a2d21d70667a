#!/usr/bin/env python3
"""Expected pixels of the copy blend program, computed with numpy, compared with what the engine read back.

Input: one binary file of cases. Each case: 8 int32 (components, normal channel, source only, mask present,
pixel count N, tile width, 0, 0), 1 float32 (opacity), then float32 arrays of N x 4: background, copy (both
as sampled), mask (as sampled), got. Pixels whose x lies in the right half of the tile are outside the copy
rectangle. Tolerance: argv[2]. Prints one line per failing case; exit status 1 when any fails.
"""
import struct
import sys

import numpy as np


def normalize_safe(v):
    n = np.linalg.norm(v, axis=1, keepdims=True)
    flat = np.tile([0.0, 0.0, 1.0], (len(v), 1))
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(n == 0, flat, v / np.where(n == 0, 1, n))


def decode_premul(c):
    a = c[:, 3:4]
    with np.errstate(invalid="ignore", divide="ignore"):
        rgb = np.where(a < 1, c[:, :3] / np.where(a == 0, 1, a), c[:, :3])
    n = normalize_safe(2 * rgb - 1)
    return np.where(a == 0, np.tile([0.0, 0.0, 1.0], (len(c), 1)), n)


def fade_flat(n, a):
    out = n.copy()
    for i in range(len(n)):
        if a[i] < 1 and n[i, 2] < 1:
            phi = a[i] * np.arccos(np.clip(n[i, 2], -1, 1))
            r = np.sqrt(max(0.0, 1 - n[i, 2] ** 2))
            out[i, :2] = n[i, :2] * (np.sin(phi) / r) if r > 0.001 else [np.sin(phi), 0.0]
            out[i, 2] = np.cos(phi)
    return out


def decode(c):
    n = 2 * c[:, :3] - 1
    zero = np.all(n * c[:, 3:4] == 0, axis=1)
    with np.errstate(invalid="ignore", divide="ignore"):
        nn = n / np.linalg.norm(n, axis=1, keepdims=True)
    out = fade_flat(np.nan_to_num(nn), c[:, 3])
    out[zero] = [0.0, 0.0, 1.0]
    return out


def expected(components, normal, source_only, has_mask, opacity, width, dst, src, mask):
    n = len(dst)
    op = np.full(n, 1.0 if source_only else opacity)
    if has_mask and not source_only:
        op = op * mask[:, 0]
    src = src.astype(np.float64).copy()
    dst = dst.astype(np.float64)
    if normal:
        s = decode_premul(src)
        res = np.concatenate([0.5 * s + 0.5, src[:, 3:4]], axis=1)
        part = op < 1
        sa = src[:, 3] * op
        mixed_n = normalize_safe(decode(dst) * (1 - sa[:, None]) + s * sa[:, None])
        mixed = np.concatenate([0.5 * mixed_n + 0.5, np.sign(dst[:, 3:4] + sa[:, None])], axis=1)
        mixed = np.where((sa == 0)[:, None], dst, mixed)
        res = np.where(part[:, None], mixed, res)
    else:
        colour, alpha = ([0], 1) if components < 4 else ([0, 1, 2], 3)
        a = src[:, alpha:alpha + 1]
        with np.errstate(invalid="ignore", divide="ignore"):
            src[:, colour] = np.where(a != 0, src[:, colour] / np.where(a == 0, 1, a), src[:, colour])
        res = np.where((op < 1)[:, None], dst * (1 - op[:, None]) + src * op[:, None], src)
    if not source_only:
        outside = (np.arange(n) % width) >= width // 2
        res[outside] = dst[outside]
    return res


def main():
    data = open(sys.argv[1], "rb").read()
    tol = float(sys.argv[2])
    pos, failures, count = 0, 0, 0
    while pos < len(data):
        components, normal, source_only, has_mask, n, width, _, _ = struct.unpack_from("<8i", data, pos)
        pos += 32
        (opacity,) = struct.unpack_from("<f", data, pos)
        pos += 4
        arrays = []
        for _ in range(4):
            arrays.append(np.frombuffer(data, np.float32, n * 4, pos).reshape(n, 4))
            pos += n * 16
        dst, src, mask, got = arrays
        want = expected(components, normal, source_only, has_mask, opacity, width, dst, src, mask)
        stored = components
        bad = ~(np.abs(got[:, :stored] - want[:, :stored]) <= tol)
        count += 1
        if bad.any():
            failures += 1
            i, c = np.argwhere(bad)[0]
            print(f"case {count} (components {components} normal {normal} source only {source_only} mask {has_mask}"
                  f" opacity {opacity}): {int(bad.sum())} values differ; first pixel {i} component {c}: got"
                  f" {got[i, c]} want {want[i, c]} (background {dst[i].tolist()} copy {src[i].tolist()})")
    if count == 0:
        print("no cases")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
