#!/usr/bin/python3
"""Checks world-space normal bakes against numpy.

Each case holds a mesh's UVs, normals and triangles, the upper 3 x 3 of its transform (row-major), the map size
and the baked RGBA texels (first row = largest v). For every texel centre the oracle finds the triangle that
holds it in the UV layout, interpolates the normals there, applies the inverse transpose of the transform and
normalises; a covered texel must read n * 0.5 + 0.5 within 2e-3. Texels within 1e-3 (barycentric) of an edge,
where either neighbour may draw, and texels no triangle holds are left out; at least half the map must be
checked.
"""
import json
import sys

import numpy as np


def main(path):
    cases = json.load(open(path))
    mismatches = 0
    for case in cases:
        uv = np.array(case['uvs'], dtype=np.float64)
        normals = np.array(case['normals'], dtype=np.float64)
        tris = np.array(case['triangles'], dtype=np.int64)
        matrix = np.array(case['matrix'], dtype=np.float64).reshape(3, 3)
        normal_matrix = np.linalg.inv(matrix).T
        size = case['size']
        texels = np.array(case['texels'], dtype=np.float64).reshape(size, size, 4)
        xs, ys = np.meshgrid(np.arange(size), np.arange(size))
        u = (xs + 0.5) / size
        v = 1.0 - (ys + 0.5) / size
        a, b, c = uv[tris[:, 0]], uv[tris[:, 1]], uv[tris[:, 2]]
        checked = 0
        for y in range(size):
            for x in range(size):
                p = np.array([u[y, x], v[y, x]])
                e1, e2, q = b - a, c - a, p - a
                det = e1[:, 0] * e2[:, 1] - e1[:, 1] * e2[:, 0]
                with np.errstate(divide='ignore', invalid='ignore'):
                    l1 = (q[:, 0] * e2[:, 1] - q[:, 1] * e2[:, 0]) / det
                    l2 = (e1[:, 0] * q[:, 1] - e1[:, 1] * q[:, 0]) / det
                l0 = 1 - l1 - l2
                inside = (np.abs(det) > 1e-12) & (l0 > 1e-3) & (l1 > 1e-3) & (l2 > 1e-3)
                hits = np.where(inside)[0]
                if len(hits) == 0:
                    continue
                t = hits[0]
                n = l0[t] * normals[tris[t, 0]] + l1[t] * normals[tris[t, 1]] + l2[t] * normals[tris[t, 2]]
                n = normal_matrix @ n
                n /= np.linalg.norm(n)
                expected = np.append(n * 0.5 + 0.5, 1.0)
                got = texels[y, x]
                checked += 1
                if np.max(np.abs(got - expected)) > 2e-3:
                    if mismatches < 10:
                        print(f"{case['name']}: texel {x},{y}: {got} against {expected}")
                    mismatches += 1
        if checked < size * size // 2:
            print(f"{case['name']}: only {checked} texels checked")
            mismatches += 1
    print(f"{len(cases)} cases, {mismatches} mismatches")
    return 0 if mismatches == 0 else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
