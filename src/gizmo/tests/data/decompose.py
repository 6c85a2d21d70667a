#!/usr/bin/env python3
"""Polar split of 4x4 affine matrices, recomputed with numpy for the transform tests.

Reads a JSON list of cases {"m": 16 floats column-major, "f": 3 floats or null} from stdin and writes, per
case, the rotation (9 floats column-major) and scale of m's decomposition and, with "f", those of the
world-axis scaling T(t) diag(f) R(t) diag(s(t)) of that decomposition. The split: L = U S V^T; d = det(U V^T);
the last (smallest) singular value and U's last column multiplied by d; S = V diag(s) V^T, R = U' V^T.
Before answering it checks its own result: R is a proper rotation and R S reproduces L.
"""

import json
import sys

import numpy as np


def split(linear):
    u, s, vt = np.linalg.svd(linear)
    d = 1.0 if np.linalg.det(u @ vt) >= 0 else -1.0
    s = s.copy()
    s[-1] *= d
    u = u.copy()
    u[:, -1] *= d
    scaling = vt.T @ np.diag(s) @ vt
    rotation = u @ vt
    assert np.allclose(rotation.T @ rotation, np.eye(3), atol=1e-9)
    assert abs(np.linalg.det(rotation) - 1.0) < 1e-9
    assert np.allclose(rotation @ scaling, linear, atol=1e-9)
    return rotation, np.diag(scaling).copy()


def answer(rotation, scale):
    return {"rotation": rotation.flatten(order="F").tolist(), "scale": scale.tolist()}


def main():
    out = []
    for case in json.load(sys.stdin):
        m = np.array(case["m"], dtype=np.float64).reshape((4, 4), order="F")
        rotation, scale = split(m[:3, :3])
        entry = {"decomposition": answer(rotation, scale)}
        if case.get("f") is not None:
            f = np.diag(np.array(case["f"], dtype=np.float64))
            entry["world"] = answer(*split(f @ rotation @ np.diag(scale)))
        out.append(entry)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
