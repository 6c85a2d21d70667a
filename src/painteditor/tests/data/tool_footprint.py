#!/usr/bin/python3
"""Recomputes brush footprint matrices with numpy.

Reads a JSON request on stdin: a list of cases, each with the camera (projection and placement matrices,
column-major, the kind, the vertical field of view, the near-plane height, the viewport), the cursor, the
brush (alignment, size, size space), the view flag, the rotation, the scale cache and the hit. Writes for
each case the footprint matrix (column-major, or null when the cursor ray misses the plane), the brush world
size and the scale cache afterwards. Written from the geometry of the footprint (the camera's right, up and
back axes, the pixel size at a depth, the UV-to-world ratio of the hit triangle), not from the code it checks.
"""
import json
import math
import sys

import numpy as np


def matrix(values):
    return np.array(values, dtype=np.float64).reshape(4, 4).T


def normalized(v):
    return v / np.linalg.norm(v)


def uv_scale(hit, cache):
    if not hit["valid"]:
        return cache
    q = [np.array(v["position"]) for v in hit["triangle"]]
    t = [np.array(v["uv"]) for v in hit["triangle"]]
    b = hit["barycentric"]
    total, weights = 0.0, 0.0
    for i in range(3):
        j = (i + 1) % 3
        uv = np.linalg.norm(t[i] - t[j])
        if uv <= 0.0:
            continue
        total += b[i] * np.linalg.norm(q[i] - q[j]) / uv
        weights += b[i]
    if weights <= 0.0:
        return cache
    return total / weights


def cursor_ray(c, cursor):
    x0, y0, x1, y1 = c["viewport"]
    w, h = x1 - x0, y1 - y0
    ndc_x = 2.0 * (cursor[0] - x0) / w - 1.0
    ndc_y = 1.0 - 2.0 * (cursor[1] - y0) / h
    inverse = matrix(c["placement"]) @ np.linalg.inv(matrix(c["projection"]))
    near = inverse @ np.array([ndc_x, ndc_y, -1.0, 1.0])
    far = inverse @ np.array([ndc_x, ndc_y, 1.0, 1.0])
    near, far = near[:3] / near[3], far[:3] / far[3]
    return near, normalized(far - near)


def pixel_size(c, view, position):
    h = c["viewport"][3] - c["viewport"][1]
    if c["orthographic"]:
        return c["nearHeight"] / h
    depth = (view @ np.append(position, 1.0))[2]
    return math.tan(c["fovY"] / 2.0) * abs(depth) * 2.0 / h


def brush_size(c, view, projection, position, cache):
    size, space = c["brushSize"], c["sizeSpace"]
    if c["is2D"]:
        unit = np.linalg.norm(view[:3, 0])
        if space == 0:
            return size * unit, cache
        if space == 1:
            u = uv_scale(c["hit"], cache)
            return size / u * unit, u
        return size, cache
    if space == 1:
        return size, cache
    if space == 2:
        u = uv_scale(c["hit"], cache)
        return size * u, u
    eye = view @ np.append(position, 1.0)
    clip = projection @ np.array([eye[3], eye[3], eye[2], eye[3]])
    m = max(clip[0] / clip[3], clip[1] / clip[3])
    return size / (0.5 * abs(m)), cache


def footprint(c):
    projection = matrix(c["projection"])
    view = np.linalg.inv(matrix(c["placement"]))
    right, up, back = (normalized(view[i, :3]) for i in range(3))
    hit = c["hit"]
    alignment = c["alignment"]
    cache = c["scaleCache"]
    normal = back
    if hit["valid"]:
        position = np.array(hit["position"])
        if alignment in (1, 3):
            normal = normalized(np.array(hit["normal"]))
    else:
        origin, direction = cursor_ray(c, c["cursor"])
        along = direction @ back
        if abs(along) <= 1e-6:
            return None, None, cache
        t = -(origin @ back) / along
        if t < 0.0:
            return None, None, cache
        position = origin + t * direction
    size, cache = brush_size(c, view, projection, position, cache)
    s = max(pixel_size(c, view, position), size * 0.5)
    a = c["rotation"]
    model = np.eye(4)
    model[:3, :3] = s * np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]])
    if not c["is2D"]:
        if alignment == 2 and hit["valid"]:
            frame = np.column_stack([normalized(np.array(hit["tangent"])), normalized(np.array(hit["bitangent"])),
                                     normal])
        else:
            y = normalized(np.cross(normal, right))
            frame = np.column_stack([normalized(np.cross(y, normal)), y, normal])
        model[:3, :3] = frame @ model[:3, :3]
    model[:3, 3] = position
    return projection @ view @ model, size, cache


def self_check():
    # A camera at z = 5 looking down -z with a 90-degree view: one pixel of a 100-pixel-high viewport at the
    # origin is 2 * 5 / 100 world units, and a "Camera" footprint there is screen aligned.
    p = np.zeros((4, 4))
    p[0, 0] = p[1, 1] = 1.0
    p[2, 2], p[2, 3], p[3, 2] = -2.0, -3.0, -1.0
    placement = np.eye(4)
    placement[2, 3] = 5.0
    case = {"projection": list(p.T.flatten()), "placement": list(placement.T.flatten()), "orthographic": False,
            "fovY": math.pi / 2, "nearHeight": 2.0, "viewport": [0, 0, 100, 100], "cursor": [50, 50],
            "alignment": 4, "brushSize": 1.0, "sizeSpace": 1, "is2D": False, "rotation": 0.0, "scaleCache": 1.0,
            "hit": {"valid": False}}
    assert abs(pixel_size(case, np.linalg.inv(placement), np.zeros(3)) - 0.1) < 1e-12
    m, size, _ = footprint(case)
    assert size == 1.0
    corner = m @ np.array([1.0, 1.0, 0.0, 1.0])
    assert abs(corner[0] / corner[3] - 0.1) < 1e-9 and abs(corner[1] / corner[3] - 0.1) < 1e-9


def main():
    self_check()
    request = json.load(sys.stdin)
    answers = []
    for c in request["cases"]:
        m, size, cache = footprint(c)
        answers.append({"matrix": None if m is None else list(m.T.flatten()), "size": size, "scaleCache": cache})
    json.dump({"cases": answers}, sys.stdout)


if __name__ == "__main__":
    main()
