#!/usr/bin/env python3
"""The 2D square placement recomputed with numpy for the 2D transform tests.

Reads a JSON list of records {"t": [x, y], "r": angle, "s": [x, y]} from stdin and writes, per record, the
3x3 matrix T(t) T(c0) R(r) S(s) T(-c0), c0 = (0.5, 0.5), as 9 floats column-major.
"""

import json
import sys

import numpy as np


def translation(x, y):
    return np.array([[1.0, 0.0, x], [0.0, 1.0, y], [0.0, 0.0, 1.0]])


def placement(record):
    t, r, s = record["t"], record["r"], record["s"]
    c, sn = np.cos(r), np.sin(r)
    rotation = np.array([[c, -sn, 0.0], [sn, c, 0.0], [0.0, 0.0, 1.0]])
    scaling = np.diag([s[0], s[1], 1.0])
    return translation(t[0] + 0.5, t[1] + 0.5) @ rotation @ scaling @ translation(-0.5, -0.5)


def main():
    records = json.load(sys.stdin)
    json.dump([placement(record).flatten(order="F").tolist() for record in records], sys.stdout)


if __name__ == "__main__":
    main()
