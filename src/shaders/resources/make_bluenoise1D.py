#!/usr/bin/env python3
"""Writes bluenoise1D.png: a 256 x 256 16-bit grey blue-noise threshold map.

Void and cluster on the torus: every pixel gets a distinct rank 0..65535, so the histogram is flat and
every threshold level is a well spread point set. Deterministic (fixed seed); run it again only to change
the pattern:  python3 make_bluenoise1D.py [output.png]
"""
import sys

import numpy as np
from PIL import Image

SIZE = 256
SIGMA = 1.9
RADIUS = 9  # the kernel is negligible further out


def kernel():
    r = np.arange(-RADIUS, RADIUS + 1)
    yy, xx = np.meshgrid(r, r, indexing="ij")
    return np.exp(-(xx * xx + yy * yy) / (2.0 * SIGMA * SIGMA))


class Energy:
    """Sum of the kernel centred on every set pixel, kept up to date one pixel at a time."""

    def __init__(self):
        self.k = kernel()
        self.e = np.zeros((SIZE, SIZE))
        self.rows = np.arange(-RADIUS, RADIUS + 1)

    def add(self, index, sign):
        y, x = divmod(index, SIZE)
        ys = (y + self.rows) % SIZE
        xs = (x + self.rows) % SIZE
        self.e[np.ix_(ys, xs)] += sign * self.k


def main(path):
    rng = np.random.default_rng(20260101)
    n = SIZE * SIZE
    pattern = np.zeros(n, dtype=bool)
    energy = Energy()
    for i in rng.choice(n, n // 10, replace=False):
        pattern[i] = True
        energy.add(int(i), 1)

    flat = energy.e.reshape(-1)
    # Spread the initial points: move the tightest cluster into the largest void until nothing moves.
    while True:
        cluster = int(np.argmax(np.where(pattern, flat, -np.inf)))
        pattern[cluster] = False
        energy.add(cluster, -1)
        void = int(np.argmin(np.where(pattern, np.inf, flat)))
        if void == cluster:
            pattern[cluster] = True
            energy.add(cluster, 1)
            break
        pattern[void] = True
        energy.add(void, 1)

    ranks = np.zeros(n, dtype=np.int64)
    ones = int(pattern.sum())
    # Ranks below the initial set: take its tightest clusters away one by one.
    work = pattern.copy()
    saved = energy.e.copy()
    for rank in range(ones - 1, -1, -1):
        cluster = int(np.argmax(np.where(work, flat, -np.inf)))
        work[cluster] = False
        energy.add(cluster, -1)
        ranks[cluster] = rank
    energy.e[...] = saved
    flat = energy.e.reshape(-1)
    # Ranks above it: fill the largest void each time (past half, the largest void of the set pixels is
    # the tightest cluster of the free ones, so one rule serves to the end).
    work = pattern.copy()
    for rank in range(ones, n):
        void = int(np.argmin(np.where(work, np.inf, flat)))
        work[void] = True
        energy.add(void, 1)
        ranks[void] = rank

    Image.fromarray(ranks.reshape(SIZE, SIZE).astype(np.uint16)).save(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bluenoise1D.png")
