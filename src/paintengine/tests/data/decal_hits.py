#!/usr/bin/python3
"""Brute-force picks of geometry-fill hits over a small triangle mesh, by plain geometry over every triangle.

Input file (whitespace separated):
  "mesh V T", then V lines "x y z nx ny nz u v", then T lines "i0 i1 i2";
  then one hit a line: "punctual|rect view n  M(16, row major)  D(16, row major)  x0 y0 [x1 y1]"
  (view 0: UV view, 1: 3-D view; positions in normalised window coordinates or UV).
Writes one line per hit: its consume calls separated by ";", each call its triangles ascending, separated
by spaces ("-" for a hit that emits nothing). Rays see both faces and report the nearest triangle."""
import sys

import numpy as np

EPS = 1e-9


def ray_cast(pos, tris, origin, direction):
    best, best_t = None, np.inf
    for k, (a, b, c) in enumerate(tris):
        p0, p1, p2 = pos[a], pos[b], pos[c]
        e1, e2 = p1 - p0, p2 - p0
        h = np.cross(direction, e2)
        det = e1 @ h
        if abs(det) < EPS:
            continue
        s = origin - p0
        u = (s @ h) / det
        q = np.cross(s, e1)
        v = (direction @ q) / det
        t = (e2 @ q) / det
        if u < 0 or v < 0 or u + v > 1 or t < 0:
            continue
        if t < best_t:
            best, best_t = k, t
    return best


def barycentric_2d(p, a, b, c):
    m = np.array([[b[0] - a[0], c[0] - a[0]], [b[1] - a[1], c[1] - a[1]]])
    if abs(np.linalg.det(m)) < EPS:
        return None
    w1, w2 = np.linalg.solve(m, p - a)
    return np.array([1 - w1 - w2, w1, w2])


def clip(poly, keep):
    """Sutherland-Hodgman against keep(p) >= 0 (keep linear in p)."""
    out = []
    for i in range(len(poly)):
        p, q = poly[i], poly[(i + 1) % len(poly)]
        fp, fq = keep(p), keep(q)
        if fp >= 0:
            out.append(p)
        if (fp >= 0) != (fq >= 0):
            out.append(p + (q - p) * (fp / (fp - fq)))
    return out


def tri_overlaps_rect(corners, lo, hi):
    poly = [np.asarray(c, float) for c in corners]
    for axis in (0, 1):
        poly = clip(poly, lambda p, a=axis: p[a] - lo[a]) if poly else poly
        poly = clip(poly, lambda p, a=axis: hi[a] - p[a]) if poly else poly
    return len(poly) > 0


def point(m, p):
    h = m @ np.append(p, 1.0)
    return h[:3] / h[3]


def direction(m, d):
    r = m[:3, :3] @ d
    return r / np.linalg.norm(r)


def duplicates(pos, nrm, tris, t, w, n, d):
    a, b, c = tris[t]
    p = w[0] * pos[a] + w[1] * pos[b] + w[2] * pos[c]
    nn = w[0] * nrm[a] + w[1] * nrm[b] + w[2] * nrm[c]
    s = np.sqrt(np.linalg.norm(np.cross(pos[b] - pos[a], pos[c] - pos[a])) / 2)
    calls = []
    for _ in range(n - 1):
        p, nn = point(d, p), direction(d, nn)
        hit = ray_cast(pos, tris, p + s * nn, -nn)
        if hit is not None:
            calls.append([hit])
    return calls


def pick(pos, nrm, uv, tris, kind, view, n, m, d, xy):
    calls = []
    if kind == "punctual" and view != 0:
        p = xy[:2]
        o = point(m, np.array([2 * p[0] - 1, 2 * p[1] - 1, -1.0]))
        f = point(m, np.array([2 * p[0] - 1, 2 * p[1] - 1, 1.0]))
        dirn = (f - o) / np.linalg.norm(f - o)
        for i in range(n):
            if i > 0:
                o, dirn = point(d, o), direction(d, dirn)
            hit = ray_cast(pos, tris, o, dirn)
            if hit is not None:
                calls.append([hit])
    elif kind == "punctual":
        for k, (a, b, c) in enumerate(tris):
            w = barycentric_2d(xy[:2], uv[a], uv[b], uv[c])
            if w is not None and (w >= 0).all():
                calls.append([k])
                if n >= 2:
                    calls += duplicates(pos, nrm, tris, k, w, n, d)
    else:
        lo, hi = np.minimum(xy[:2], xy[2:]), np.maximum(xy[:2], xy[2:])
        if hi[0] == lo[0] or hi[1] == lo[1]:
            return calls
        if view != 0:
            # Clip space of the view; the rectangle's device range scales with w.
            vp = np.linalg.inv(m)
            dlo, dhi = 2 * lo - 1, 2 * hi - 1
            dup = np.eye(4)
            for _ in range(n):
                picked = []
                for k, tri in enumerate(tris):
                    poly = [vp @ dup @ np.append(pos[v], 1.0) for v in tri]
                    for a in (0, 1):
                        poly = clip(poly, lambda c, a=a: c[a] - dlo[a] * c[3]) if poly else poly
                        poly = clip(poly, lambda c, a=a: dhi[a] * c[3] - c[a]) if poly else poly
                    if poly:
                        picked.append(k)
                if picked:
                    calls.append(picked)
                dup = dup @ d
        else:
            picked = [k for k, tri in enumerate(tris) if tri_overlaps_rect([uv[v] for v in tri], lo, hi)]
            if picked:
                calls.append(picked)
                if n >= 2:
                    for k in picked:
                        calls += duplicates(pos, nrm, tris, k, np.full(3, 1 / 3), n, d)
    return calls


def main():
    words = open(sys.argv[1]).read().split()
    assert words[0] == "mesh"
    nv, nt = int(words[1]), int(words[2])
    at = 3
    vert = np.array([float(x) for x in words[at : at + 8 * nv]]).reshape(nv, 8)
    at += 8 * nv
    tris = [tuple(int(x) for x in words[at + 3 * k : at + 3 * k + 3]) for k in range(nt)]
    at += 3 * nt
    pos, nrm, uv = vert[:, :3], vert[:, 3:6], vert[:, 6:8]
    lines = []
    while at < len(words):
        kind, view, n = words[at], int(words[at + 1]), int(words[at + 2])
        at += 3
        m = np.array([float(x) for x in words[at : at + 16]]).reshape(4, 4)
        d = np.array([float(x) for x in words[at + 16 : at + 32]]).reshape(4, 4)
        at += 32
        count = 2 if kind == "punctual" else 4
        xy = np.array([float(x) for x in words[at : at + count]])
        at += count
        calls = pick(pos, nrm, uv, tris, kind, view, n, m, d, xy)
        lines.append(";".join(" ".join(str(t) for t in sorted(c)) for c in sorted(calls)) or "-")
    with open(sys.argv[2], "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
