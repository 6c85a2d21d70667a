#!/usr/bin/python3
"""Recomputes camera matrices, unprojection, projection and closest points of lines with numpy.

Reads a JSON request on stdin and writes the JSON answer on stdout. Written from the OpenGL conventions
(gluPerspective / glOrtho matrices, the viewport transform) and the closed form of the closest points of two
lines, not from the code it checks.
"""
import json
import math
import sys

import numpy as np


def perspective(fovy, aspect, near, far):
    f = 1.0 / math.tan(fovy / 2.0)
    m = np.zeros((4, 4))
    m[0, 0] = f / aspect
    m[1, 1] = f
    m[2, 2] = (far + near) / (near - far)
    m[2, 3] = 2.0 * far * near / (near - far)
    m[3, 2] = -1.0
    return m


def orthographic(l, r, b, t, n, f):
    m = np.eye(4)
    m[0, 0] = 2.0 / (r - l)
    m[1, 1] = 2.0 / (t - b)
    m[2, 2] = -2.0 / (f - n)
    m[:3, 3] = [-(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n)]
    return m


def self_check():
    p = perspective(math.pi / 2, 2.0, 1.0, 3.0)
    assert abs(p[0, 0] - 0.5) < 1e-12 and abs(p[2, 2] + 2.0) < 1e-12 and abs(p[2, 3] + 3.0) < 1e-12
    # The near plane's centre lands at depth -1, the far plane's at +1.
    for z, expected in ((-1.0, -1.0), (-3.0, 1.0)):
        c = p @ np.array([0.0, 0.0, z, 1.0])
        assert abs(c[2] / c[3] - expected) < 1e-12


def window_to_device(px, py, depth, viewport):
    x0, y0, x1, y1 = viewport
    return np.array([2.0 * (px - x0) / (x1 - x0) - 1.0, 1.0 - 2.0 * (py - y0) / (y1 - y0), 2.0 * depth - 1.0, 1.0])


def device_to_window(ndc, viewport):
    x0, y0, x1, y1 = viewport
    x = (ndc[0] + 1.0) / 2.0 * (x1 - x0) + x0
    y = (1.0 - (ndc[1] + 1.0) / 2.0) * (y1 - y0) + y0
    return [x, y, (ndc[2] + 1.0) / 2.0]


def closest(o1, d1, o2, d2):
    o1, d1, o2, d2 = (np.array(v, dtype=float) for v in (o1, d1, o2, d2))
    # Minimise |o1 + t1 d1 - o2 - t2 d2| by solving the 2x2 normal equations.
    a = np.array([[d1 @ d1, -(d1 @ d2)], [d1 @ d2, -(d2 @ d2)]])
    rhs = np.array([(o2 - o1) @ d1, (o2 - o1) @ d2])
    if abs(np.linalg.det(a)) < 1e-6:
        return None
    t1, t2 = np.linalg.solve(a, rhs)
    return {"t1": t1, "t2": t2, "point1": list(o1 + t1 * d1), "point2": list(o2 + t2 * d2)}


def main():
    self_check()
    request = json.load(sys.stdin)
    answer = {"cases": [], "lines": []}
    for case in request["cases"]:
        kind, args = case["projection"]
        proj = perspective(*args) if kind == "perspective" else orthographic(*args)
        placement = np.array(case["placement"], dtype=float).reshape(4, 4).T  # column-major in
        unprojected, projected = [], []
        for px, py, depth in case["pixels"]:
            world = placement @ np.linalg.solve(proj, window_to_device(px, py, depth, case["viewport"]))
            unprojected.append(list(world))
            clip = proj @ np.linalg.inv(placement) @ (world / world[3])
            projected.append(device_to_window(clip[:3] / clip[3], case["viewport"]))
        answer["cases"].append({"projection": list(proj.T.reshape(16)), "unprojected": unprojected,
                                "projected": projected})
    for o1, d1, o2, d2 in request["lines"]:
        answer["lines"].append(closest(o1, d1, o2, d2))
    json.dump(answer, sys.stdout)


if __name__ == "__main__":
    main()
