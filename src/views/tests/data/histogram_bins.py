#!/usr/bin/env python3
"""Counts a texture the way a histogram of N bins over [lo, hi] is defined, independently of the GPU code.

Usage: histogram_bins.py texels.f32 width height bins lo hi
texels.f32 holds width*height*4 little-endian float32 values (r, g, b, a), as the texture stores them.
Prints four lines of bin counts: red, green, blue, and the mean of the three. A texel whose alpha is below
1e-5 is not counted; a value outside the bins is not counted.
"""
import sys

import numpy as np


def count(values, bins, lo, hi):
    index = np.floor((values.astype(np.float64) - lo) * (bins - 1) / (hi - lo) + 0.5).astype(np.int64)
    index = index[(index >= 0) & (index < bins)]
    return np.bincount(index, minlength=bins)


def main():
    path, width, height, bins, lo, hi = sys.argv[1:7]
    width, height, bins, lo, hi = int(width), int(height), int(bins), float(lo), float(hi)
    texels = np.fromfile(path, dtype="<f4").reshape(width * height, 4)
    texels = texels[texels[:, 3] >= 1e-5]
    rgb = texels[:, :3].astype(np.float32)
    mean = (rgb[:, 0] + rgb[:, 1] + rgb[:, 2]) / np.float32(3.0)
    for values in (rgb[:, 0], rgb[:, 1], rgb[:, 2], mean):
        print(" ".join(str(int(c)) for c in count(values, bins, lo, hi)))


if __name__ == "__main__":
    main()
