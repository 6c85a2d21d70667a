#!/usr/bin/python3
"""Independent model of a colour selection's result on the fill tests' texture set, in numpy.

usage: colour_selection_model.py case.json texels.rgba

The source bitmap (the texture set's ID map) is r = x, g = y, b = 255 * ((x ^ y) & 1) on a size x size grid,
read as linear values. A texel's coverage is the best picked colour's: 1 up to a Euclidean distance of
tolerance * hardness, falling linearly to 0 at the tolerance. "compose" says how it reaches the read-back
texels: "filter" paints the output colour over the plain colour below with that coverage; "mask" uses
mix(0, mean of the output colour, coverage), stored with 8 bits, as the mask of the plain colour's layer over
the source bitmap's own colours. With "grey" the source is one component, (x + y) mod 256, compared with the
mean of each picked colour. Prints "worst W mismatched M": the largest difference in 1/255 steps over
every component and the number of texels more than one step off.
"""

import json
import sys

import numpy as np


def main():
    with open(sys.argv[1]) as f:
        p = json.load(f)
    n = int(p["size"])
    got = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(n, n, 4).astype(np.float64)

    y, x = np.mgrid[0:n, 0:n]
    src = np.zeros((n, n, 3))
    src[..., 0] = x / 255.0
    src[..., 1] = y / 255.0
    src[..., 2] = np.where(((x ^ y) & 1) == 1, 1.0, 0.0)
    grey = bool(p.get("grey"))
    if grey:
        src = np.repeat((((x + y) % 256) / 255.0)[..., None], 3, axis=2)

    tol = float(p["tolerance"])
    hard = float(p["hardness"])
    cover = np.zeros((n, n))
    for c in p["picked"]:
        c = np.array(c, dtype=np.float64)
        if grey:
            d = np.abs(src[..., 0] - c.mean())
        else:
            d = np.sqrt(((src - c[None, None, :]) ** 2).sum(axis=2))
        width = (1.0 - hard) * tol
        if width == 0.0:
            fall = np.where(d <= tol * hard, 0.0, 1.0)
        else:
            fall = np.clip((d - tol * hard) / width, 0.0, 1.0)
        cover = np.maximum(cover, 1.0 - fall)

    below = np.array(p["colour"], dtype=np.float64)
    out = np.array(p["output"], dtype=np.float64)
    want = np.ones((n, n, 4))
    if p["compose"] == "filter":
        s = cover[..., None]
        want[..., :3] = below[None, None, :] * (1.0 - s) + out[None, None, :] * s
    else:
        m = (np.round(cover * out.mean() * 255.0) / 255.0)[..., None]
        want[..., :3] = src * (1.0 - m) + below[None, None, :] * m

    diff = np.abs(got - np.round(want * 255.0))
    print("worst %d mismatched %d" % (int(diff.max()), int((diff.max(axis=2) > 1).sum())))


if __name__ == "__main__":
    main()
