#!/usr/bin/env python3
"""Checks snapped camera views with numpy for the snap camera tests.

Reads a JSON list of records {"free": 16 floats, "snapped": 16 floats, "pivot": [x, y, z]} from stdin, the two
model-view matrices column-major (OpenGL's order), and writes per record
{"axisAligned": the snapped rotation is a signed permutation, "pivotShift": distance between the pivot's
camera-space positions under the two matrices, "turned": the two rotations differ}.
"""

import json
import sys

import numpy as np


def matrix(values):
    return np.array(values, dtype=float).reshape((4, 4), order="F")


def check(record):
    free, snapped = matrix(record["free"]), matrix(record["snapped"])
    pivot = np.array(record["pivot"] + [1.0])
    rotation = snapped[:3, :3]
    rounded = np.round(rotation)
    aligned = bool(
        np.allclose(rotation, rounded, atol=1e-5)
        and np.all(np.abs(rounded).sum(axis=0) == 1)
        and np.all(np.abs(rounded).sum(axis=1) == 1)
    )
    shift = float(np.linalg.norm((free @ pivot)[:3] - (snapped @ pivot)[:3]))
    turned = not np.allclose(free[:3, :3], rotation, atol=1e-5)
    return {"axisAligned": aligned, "pivotShift": shift, "turned": turned}


def main():
    json.dump([check(record) for record in json.load(sys.stdin)], sys.stdout)


if __name__ == "__main__":
    main()
