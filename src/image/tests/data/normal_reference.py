"""Reference normal-map conversions in numpy, written from the per-pixel formulas alone, in float32 steps.

usage: normal_reference.py <folder> <width> <height> <strength>
Reads base.bin, height.bin and detail.bin (tight float32 rows: RGBA, grey, RGBA) and writes
height_normal.bin, kind1.bin (output flipped), kind26.bin (base flipped) and base_height.bin (both flipped).
"""
import os
import sys

import numpy as np

F = np.float32


def read(folder, name, channels, w, h):
    data = np.fromfile(os.path.join(folder, name), dtype=F)
    return data.reshape(h, w, channels)


def normalized(v):
    length = np.sqrt(v[..., 0] * v[..., 0] + v[..., 1] * v[..., 1] + v[..., 2] * v[..., 2])
    return v / length[..., None]


def scale_tilt(n, f):
    theta = np.arccos(n[..., 2])
    phi = theta * f
    s = np.sqrt(F(1) - n[..., 2] * n[..., 2])
    ratio = np.sin(phi) / s
    return np.stack([n[..., 0] * ratio, n[..., 1] * ratio, np.cos(phi)], axis=-1)


def decode(p, sign):
    a = p[..., 3]
    flat = (a == 0) | ((p[..., 0] == 0) & (p[..., 1] == 0) & (p[..., 2] == 0))
    with np.errstate(divide='ignore', invalid='ignore'):
        k = F(2) / a
        v = k[..., None] * p[..., :3] - F(1)
        n = normalized(v)
        n[..., 1] = n[..., 1] * F(sign)
        tilt = (a < 1) & (n[..., 2] < 1) & ~flat
        tilted = scale_tilt(n, a)
    n = np.where(tilt[..., None], tilted, n)
    return np.where(flat[..., None], np.array([0, 0, 1], dtype=F), n).astype(F)


def blend(base, detail):
    t = np.stack([base[..., 0], base[..., 1], base[..., 2] + F(1)], axis=-1)
    u = np.stack([-detail[..., 0], -detail[..., 1], detail[..., 2]], axis=-1)
    dot = t[..., 0] * u[..., 0] + t[..., 1] * u[..., 1] + t[..., 2] * u[..., 2]
    r = t * dot[..., None] - u * t[..., 2:3]
    return normalized(r)


def encode(n, sign):
    out = np.empty(n.shape[:-1] + (4,), dtype=F)
    out[..., 0] = n[..., 0] / F(2) + F(0.5)
    out[..., 1] = F(sign) * n[..., 1] / F(2) + F(0.5)
    out[..., 2] = n[..., 2] / F(2) + F(0.5)
    out[..., 3] = 1
    return out


def height_to_normal(hm, strength):
    h, w = hm.shape
    left = np.roll(hm, 1, axis=1)
    right = np.roll(hm, -1, axis=1)
    prev = np.roll(hm, 1, axis=0)
    nxt = np.roll(hm, -1, axis=0)
    prev_left = np.roll(left, 1, axis=0)
    prev_right = np.roll(right, 1, axis=0)
    next_left = np.roll(left, -1, axis=0)
    next_right = np.roll(right, -1, axis=0)
    gx = F(2) * (left - right) + (prev_left - prev_right) + (next_left - next_right)
    gy = F(2) * (prev - nxt) + (prev_right - next_right) + (prev_left - next_left)
    x = gx * (F(w) * F(strength) / F(2))
    y = gy * (F(h) * F(strength) / F(2))
    length = np.sqrt(x * x + y * y + F(160000))
    return np.stack([x / length, y / length, F(400) / length, np.ones_like(x)], axis=-1).astype(F)


def main():
    folder, w, h, strength = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    base = read(folder, 'base.bin', 4, w, h)
    height = read(folder, 'height.bin', 1, w, h)[..., 0]
    detail = read(folder, 'detail.bin', 4, w, h)
    hn = height_to_normal(height, strength)
    hv = hn[..., :3]
    hn.tofile(os.path.join(folder, 'height_normal.bin'))
    encode(blend(hv, decode(detail, 1)), -1).tofile(os.path.join(folder, 'kind1.bin'))
    encode(blend(blend(decode(base, -1), hv), decode(detail, 1)), 1).tofile(os.path.join(folder, 'kind26.bin'))
    encode(blend(decode(base, -1), hv), -1).tofile(os.path.join(folder, 'base_height.bin'))


if __name__ == '__main__':
    main()
