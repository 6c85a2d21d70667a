#!/usr/bin/python3
"""Checks per-vertex mean curvatures against a cotangent Laplacian built with scipy.

For each case (positions, faces, normals, the values computed, the vertices to check): L is the sparse matrix
of cot(alpha) + cot(beta) over the mesh's edges, A each vertex's mixed area (the Voronoi part of each acute
triangle, half of a triangle obtuse at the vertex, a quarter of one obtuse elsewhere), K = (L x) / (2 A) with
(L x)_v = sum_j w_vj (x_j - x_v), and the value -n . K with n the unit vertex normal. Each checked value must
lie within 1e-4 relative (absolute below 1) of the oracle's.
"""
import json
import sys

import numpy as np
import scipy.sparse as sp


def cot(u, w):
    return np.einsum('ij,ij->i', u, w) / np.linalg.norm(np.cross(u, w), axis=1)


def curvatures(x, f, n):
    count = len(x)
    i, j, k = f[:, 0], f[:, 1], f[:, 2]
    rows, cols, weights = [], [], []
    area = np.zeros(count)
    for a, b, c in ((i, j, k), (j, k, i), (k, i, j)):
        # The angle at c faces the edge a-b.
        w = cot(x[a] - x[c], x[b] - x[c])
        rows += [a, b]
        cols += [b, a]
        weights += [w, w]
    laplacian = sp.coo_matrix((np.concatenate(weights), (np.concatenate(rows), np.concatenate(cols))),
                              shape=(count, count)).tocsr()
    for a, b, c in ((i, j, k), (j, k, i), (k, i, j)):
        tri = np.linalg.norm(np.cross(x[b] - x[a], x[c] - x[a]), axis=1) / 2
        obtuse_a = np.einsum('ij,ij->i', x[b] - x[a], x[c] - x[a]) < 0
        obtuse_b = np.einsum('ij,ij->i', x[a] - x[b], x[c] - x[b]) < 0
        obtuse_c = np.einsum('ij,ij->i', x[a] - x[c], x[b] - x[c]) < 0
        voronoi = (np.sum((x[b] - x[a]) ** 2, axis=1) * cot(x[a] - x[c], x[b] - x[c])
                   + np.sum((x[c] - x[a]) ** 2, axis=1) * cot(x[a] - x[b], x[c] - x[b])) / 8
        part = np.where(obtuse_a, tri / 2, np.where(obtuse_b | obtuse_c, tri / 4, voronoi))
        np.add.at(area, a, part)
    lx = laplacian @ x - np.asarray(laplacian.sum(axis=1)).ravel()[:, None] * x
    k_vec = lx / (2 * area[:, None])
    unit = n / np.linalg.norm(n, axis=1)[:, None]
    return -np.einsum('ij,ij->i', unit, k_vec)


def main(path):
    cases = json.load(open(path))
    mismatches = 0
    for case in cases:
        x = np.array(case['positions'], dtype=np.float64)
        f = np.array(case['faces'], dtype=np.int64)
        n = np.array(case['normals'], dtype=np.float64)
        expected = curvatures(x, f, n)
        values = np.array(case['values'], dtype=np.float64)
        for v in case['check']:
            tolerance = 1e-4 * max(abs(expected[v]), 1.0)
            if not abs(values[v] - expected[v]) <= tolerance:
                print(f"{case['name']}: vertex {v}: {values[v]} against {expected[v]}")
                mismatches += 1
    print(f"{len(cases)} cases, {mismatches} mismatches")
    return 0 if mismatches == 0 else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
