"""Reference environment blur in numpy: the same passes as the GPU, with GL's linear filtering, clamp-to-edge
across the seam and mirrored rows past the poles, written from the algorithm's description.

usage: blur_reference.py <env.bin> <W> <H> <folder>
env.bin holds float32 RGBA rows in GL order (row 0 at the bottom); writes level_<i>.bin for each rendered level.
"""
import math
import os
import sys

import numpy as np

K = 16
WEIGHTS = [2.0 ** (-(3.0 * i / K) ** 2) for i in range(-K, K + 1)]


def wrap(index, n, mirrored):
    if not mirrored:
        return np.clip(index, 0, n - 1)
    m = np.mod(index, 2 * n)
    return np.where(m >= n, 2 * n - 1 - m, m)


def sample(img, xs, ys):
    """Bilinear reads of img (rows, columns, 4) at normalised xs, ys (same shape): S clamped, T mirrored."""
    h, w = img.shape[0], img.shape[1]
    tx, ty = xs * w - 0.5, ys * h - 0.5
    x0, y0 = np.floor(tx).astype(np.int64), np.floor(ty).astype(np.int64)
    fx, fy = (tx - x0)[..., None], (ty - y0)[..., None]
    xa, xb = wrap(x0, w, False), wrap(x0 + 1, w, False)
    ya, yb = wrap(y0, h, True), wrap(y0 + 1, h, True)
    top = img[ya, xa] * (1 - fx) + img[ya, xb] * fx
    bottom = img[yb, xa] * (1 - fx) + img[yb, xb] * fx
    return top * (1 - fy) + bottom * fy


def grid(w, h):
    ys, xs = np.meshgrid((np.arange(h) + 0.5) / h, (np.arange(w) + 0.5) / w, indexing='ij')
    return xs, ys


def vertical(src):
    h, w = src.shape[0], src.shape[1]
    xs, ys = grid(w, h)
    color = sum(wt * sample(src, xs, ys + i / h) for wt, i in zip(WEIGHTS, range(-K, K + 1)))
    return color / color[..., 3:4]


def horizontal(sums, w, h, texel):
    xs, ys = grid(w, h)
    offset = texel / np.sin(math.pi * ys)
    turn = sample(sums, np.ones_like(xs), ys) - sample(sums, np.zeros_like(xs), ys)
    color = np.zeros((h, w, 4))
    for wt, i in zip(WEIGHTS, range(-K, K + 1)):
        begin = xs + (i - 0.5) * offset
        end = xs + (i + 0.5) * offset
        color += wt * (np.floor(end) - np.floor(begin))[..., None] * turn
        color += wt * (sample(sums, end - np.floor(end), ys) - sample(sums, begin - np.floor(begin), ys))
    return color / color[..., 3:4]


def main():
    path, w, h, folder = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    env = np.fromfile(path, dtype=np.float32).reshape(h, w, 4).astype(np.float64)
    levels = max(w, h).bit_length() - 1
    src = env
    for i in range(levels):
        v = vertical(src).astype(np.float32)
        sums = np.cumsum(v, axis=1, dtype=np.float32).astype(np.float64)
        lw, lh = max(1, w >> i), max(1, h >> i)
        horizontal(sums, lw, lh, 1.0 / lw).astype(np.float32).tofile(os.path.join(folder, 'level_%d.bin' % i))
        nh = (src.shape[0] + 1) // 2
        xs, ys = grid(w, nh)
        src = sample(src, xs, ys)


if __name__ == '__main__':
    main()
