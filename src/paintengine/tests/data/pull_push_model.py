#!/usr/bin/python3
"""Pull-push fill of premultiplied RGBA floats with numpy, compared with what the engine read back.

Arguments: W H source got [tolerance]. source and got are raw float32 RGBA rows of W x H (row 0 first).
The fill: each level halves to (max(1, W / 2), max(1, H / 2)) by the mean of the texels under each new texel's
footprint, weighted by the area they share; the 1 x 1 top is divided by its opacity (0 stays 0); going back
down, every level keeps its own colour and adds the coarser fill, sampled bilinearly at its texel centres with
clamped edges, times one minus its opacity. Exit status 1 when a component differs by more than the tolerance.
"""
import sys

import numpy as np


def footprint_weights(n_out, n_in):
    """Row i: the length of each input texel inside output texel i's footprint, over the footprint's length."""
    scale = n_in / n_out
    lo = np.arange(n_out)[:, None] * scale
    hi = lo + scale
    left = np.arange(n_in)[None, :]
    overlap = np.clip(np.minimum(hi, left + 1.0) - np.maximum(lo, left), 0.0, None)
    return overlap / overlap.sum(axis=1, keepdims=True)


def bilinear_weights(n_out, n_in):
    """Row i: the weights of the input texels a linear sample at output texel i's centre takes, clamped."""
    centre = (np.arange(n_out) + 0.5) * n_in / n_out - 0.5
    base = np.floor(centre).astype(int)
    frac = centre - base
    weights = np.zeros((n_out, n_in))
    rows = np.arange(n_out)
    np.add.at(weights, (rows, np.clip(base, 0, n_in - 1)), 1.0 - frac)
    np.add.at(weights, (rows, np.clip(base + 1, 0, n_in - 1)), frac)
    return weights


def pull_push(level):
    h, w, _ = level.shape
    if w == 1 and h == 1:
        alpha = level[0, 0, 3]
        return level / alpha if alpha != 0 else np.zeros_like(level)
    half = np.einsum("yi,xj,ijc->yxc", footprint_weights(max(1, h // 2), h), footprint_weights(max(1, w // 2), w), level)
    coarse = pull_push(half)
    h2, w2, _ = coarse.shape
    up = np.einsum("yi,xj,ijc->yxc", bilinear_weights(h, h2), bilinear_weights(w, w2), coarse)
    return level + up * (1.0 - level[:, :, 3:4])


def main():
    w, h = int(sys.argv[1]), int(sys.argv[2])
    tolerance = float(sys.argv[5]) if len(sys.argv) > 5 else 2e-4
    source = np.fromfile(sys.argv[3], dtype=np.float32).reshape(h, w, 4).astype(np.float64)
    got = np.fromfile(sys.argv[4], dtype=np.float32).reshape(h, w, 4).astype(np.float64)
    want = pull_push(source)
    error = np.abs(got - want)
    if not np.all(error <= tolerance):
        y, x, c = np.unravel_index(np.argmax(error), error.shape)
        sys.stderr.write(
            "%dx%d: %d components off, worst texel %d,%d c%d got %.7g want %.7g\n"
            % (w, h, int(np.count_nonzero(error > tolerance)), x, y, c, got[y, x, c], want[y, x, c])
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
