#!/usr/bin/python3
"""Casts the baking tests' rays again with a numpy Moller-Trumbore and compares the strips' texels.

Usage: ray_oracle.py cases.json. A case names an OBJ fixture (read here, not through the code under test), the
tile's sample maps (positions and directions, PF_RGBA32F, and optional mesh identifiers, as hex of float32 and
int32), the sub-sampling s, the ray distances, the back-face switch, the per-triangle mesh identifiers by object
order, the trait ("distance": every sub-sample hit gives the mean far distance, else 0; "mask": the share of
hits) and the strips' texels and, for the distance trait, the reduced minimum and maximum. Prints mismatches and
exits 1 if any.
"""
import json
import sys

import numpy as np

F = np.float32


def read_obj(path):
    vertices, triangles, objects = [], [], []
    current = -1
    for line in open(path):
        parts = line.split()
        if not parts:
            continue
        if parts[0] == 'o':
            current += 1
            objects.append(parts[1])
        elif parts[0] == 'v':
            vertices.append([float(p) for p in parts[1:4]])
        elif parts[0] == 'f':
            triangles.append(([int(p.split('/')[0]) - 1 for p in parts[1:4]], current))
    v = np.array(vertices, dtype=np.float64)
    t = np.array([t for t, _ in triangles])
    ids = np.array([o for _, o in triangles])
    return v[t[:, 0]], v[t[:, 1]], v[t[:, 2]], ids


def cast(p0, p1, p2, ids, origin, direction, tfar, ignore_backface, mesh_id, bounds=None):
    """The nearest accepted hit distance along the ray within [0, tfar], or None. bounds: the triangles'
    (lower, upper) corners, to look only at those whose box meets the ray's."""
    if bounds is not None:
        end = origin + direction * tfar
        low, high = np.minimum(origin, end) - 1e-9, np.maximum(origin, end) + 1e-9
        near = np.all(bounds[0] <= high, axis=1) & np.all(bounds[1] >= low, axis=1)
        p0, p1, p2, ids = p0[near], p1[near], p2[near], ids[near]
        if len(ids) == 0:
            return None
    e1, e2 = p1 - p0, p2 - p0
    h = np.cross(direction, e2)
    a = np.einsum('ij,j->i', e1, h) if h.ndim == 1 else np.einsum('ij,ij->i', e1, h)
    with np.errstate(divide='ignore', invalid='ignore'):
        f = 1.0 / a
        s = origin - p0
        u = f * np.einsum('ij,ij->i', s, np.broadcast_to(h, s.shape))
        q = np.cross(s, e1)
        v = f * (q @ direction)
        t = f * np.einsum('ij,ij->i', e2, q)
    ok = (np.abs(a) > 1e-12) & (u >= 0) & (v >= 0) & (u + v <= 1) & (t >= 0) & (t <= tfar)
    if mesh_id is not None:
        ok &= ids == mesh_id
    if ignore_backface:
        n = np.cross(p0 - p1, p2 - p0)  # the side a ray must meet it from
        ok &= (n @ direction) >= 0
    if not ok.any():
        return None
    return float(t[ok].min())


def self_check():
    """One triangle worked by hand: (0,0,0), (1,0,0), (0,1,0); a ray down from (0.25, 0.25, 1) hits at t = 1."""
    p0, p1, p2 = (np.array([[0.0, 0, 0]]), np.array([[1.0, 0, 0]]), np.array([[0.0, 1, 0]]))
    ids = np.array([0])
    down = np.array([0.0, 0, -1])
    assert abs(cast(p0, p1, p2, ids, np.array([0.25, 0.25, 1]), down, 2.0, False, None) - 1.0) < 1e-12
    assert cast(p0, p1, p2, ids, np.array([0.75, 0.75, 1]), down, 2.0, False, None) is None  # outside
    assert cast(p0, p1, p2, ids, np.array([0.25, 0.25, 1]), down, 0.5, False, None) is None  # too far
    assert cast(p0, p1, p2, ids, np.array([0.25, 0.25, 1]), down, 2.0, False, 1) is None  # another mesh
    # Counter-clockwise seen from above faces up: a ray going down meets its front, one going up its back.
    assert cast(p0, p1, p2, ids, np.array([0.25, 0.25, 1]), down, 2.0, True, None) is not None
    assert cast(p0, p1, p2, ids, np.array([0.25, 0.25, -1]), -down, 2.0, True, None) is None


def floats(text, count):
    return np.frombuffer(bytes.fromhex(text), dtype='<f4', count=count)


def main():
    self_check()
    cases = json.load(open(sys.argv[1]))
    failures = 0
    for case in cases:
        p0, p1, p2, obj_ids = read_obj(case['mesh'])
        ids = np.array(case['objectIds'])[obj_ids]
        corners = np.stack([p0, p1, p2])
        bounds = (corners.min(axis=0), corners.max(axis=0))
        w, h, s = case['texelWidth'], case['texelHeight'], case['subSampling']
        sw, sh = w * s, h * s
        positions = floats(case['positions'], sw * sh * 4).reshape(sh, sw, 4).astype(np.float64)
        directions = floats(case['directions'], sw * sh * 4).reshape(sh, sw, 4).astype(np.float64)
        mesh_ids = None
        if case.get('meshIds'):
            mesh_ids = np.frombuffer(bytes.fromhex(case['meshIds']), dtype='<i4').reshape(sh, sw)
        front, rear = case['front'], case['rear']
        texels = floats(case['texels'], w * h * 4).reshape(h, w, 4)
        reds = []
        for y in range(h):
            for x in range(w):
                hits, total = 0, 0.0
                for k in range(s):
                    for l in range(s):
                        p = positions[y * s + k, x * s + l]
                        if p[3] == 0:
                            continue
                        d = (directions[y * s + k, x * s + l, :3] - 0.5) * 2
                        t = cast(p0, p1, p2, ids, p[:3] + d * front, -d, front + rear, case['ignoreBackface'],
                                 None if mesh_ids is None else mesh_ids[y * s + k, x * s + l], bounds)
                        if t is not None and t < front + rear:
                            hits += 1
                            total += t
                if case['trait'] == 'mask':
                    expected = [hits / (s * s)] * 3 + [1.0]
                elif hits == s * s:
                    expected = [total / (s * s), 1.0, 0.0, 1.0]
                else:
                    expected = [0.0, 0.0, 0.0, 0.0]
                reds.append(expected[0])
                got = texels[y, x]
                if not np.allclose(got, expected, atol=2e-5, rtol=0):
                    failures += 1
                    print(f"{case['name']}: texel ({x}, {y}) expected {expected} got {got.tolist()}")
        if case['trait'] == 'distance':
            expected = (min(reds), max(max(reds), float(np.finfo(F).tiny)))
            got = (case['minimum'], case['maximum'])
            if not np.allclose(got, expected, atol=2e-5, rtol=0):
                failures += 1
                print(f"{case['name']}: min/max expected {expected} got {got}")
    print(f'{len(cases)} cases, {failures} mismatches')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
