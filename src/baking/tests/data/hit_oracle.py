#!/usr/bin/python3
"""Recomputes the detail bakers' per-hit values with numpy in float32: the secondary-ray direction tables, the
seeded random tangent frames and what one primary hit of each kind adds to its texel.

Usage: hit_oracle.py cases.json. A case is {"table": ...} (cosine selector, spread, count and the directions the
code built), {"frame": ...} (seed, normals and the tangents and bitangents written) or {"hit": ...}: the mesh
tables, the hit record the ray scene returned, the kind with its fields, the generator's seed and the three
values added. Occluding rays are cast again here with a Moller-Trumbore of our own over the same triangles and
filter. Prints every mismatch; exit 1 if any.
"""
import json
import sys

import numpy as np

F = np.float32
PI = F(3.1415927)
TWO_PI = F(6.2831855)


def radical_inverse(i):
    v = int('{:032b}'.format(i)[::-1], 2)
    return F(v) * F(2.3283064e-10)


def table(cosine, spread, count):
    b = np.cos(F(spread) * PI / F(360))
    out = []
    for i in range(count):
        phi = radical_inverse(i + 1)
        if cosine:
            c = (F(i) + F(0.5)) * (F(1) - b * b) / F(count) + b * b
            z, r = np.sqrt(c), np.sqrt(max(F(0), F(1) - c))
        else:
            c = (F(i) + F(0.5)) * (F(1) - b) / F(count) + b
            z, r = c, np.sqrt(max(F(0), F(1) - c * c))
        out.append(np.array([np.cos(TWO_PI * phi) * r, np.sin(TWO_PI * phi) * r, z], F))
    return out


class Rand:
    """The C library's classic recurrence, one state per thread (the test runs on one)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state // 65536) % 32768


def frame(n, rand):
    x, y, z = (F(c) for c in n)
    theta = F(rand.next()) * TWO_PI / F(32767)
    c = np.cos(theta)
    s = np.sqrt(max(F(0), F(1) - c * c))
    if abs(x) >= abs(z):
        p = np.array([y, -x, 0], F)
        q = np.array([z * x, z * y, -(F(1) - z * z)], F)
        length = np.sqrt(F(1) - z * z)
    else:
        p = np.array([0, z, -y], F)
        q = np.array([-(F(1) - x * x), y * x, z * x], F)
        length = np.sqrt(F(1) - x * x)
    t = (c / length) * p + (s / length) * q
    return t, np.cross(np.array([x, y, z], F), t).astype(F)


def normalize_or_zero(v):
    v = np.asarray(v, F)
    s = F(np.dot(v, v))
    return v * (F(1) / np.sqrt(s)) if s > 0 else np.zeros(3, F)


class Mesh:
    def __init__(self, m):
        self.positions = np.array(m['positions'], F).reshape(-1, 4)
        self.indices = np.array(m['indices'], np.int64).reshape(-1, 3)
        self.normals = np.array(m['normals'], F).reshape(-1, 3)
        self.uvs = np.array(m['uvs'], F).reshape(-1, 2)
        self.tangents = np.array(m['tangents'], F).reshape(-1, 4)
        self.binormals = np.array(m['binormals'], F).reshape(-1, 4)
        self.colors = np.array(m['colors'], F).reshape(-1, 3)
        self.triangle_colors = np.array(m['triangleColors'], F).reshape(-1, 3)
        self.curvatures = np.array(m['curvatures'], F).reshape(-1, 1)
        self.mesh_ids = m['meshIds']

    def at(self, table, hit, n):
        i0, i1, i2 = self.indices[hit['prim']]
        u, v = F(hit['u']), F(hit['v'])
        w = F(1) - u - v
        return (w * table[i0][:n] + u * table[i1][:n] + v * table[i2][:n]).astype(F)

    def intersect(self, origin, direction, tnear, tfar, ignore_backface, mesh_id):
        """The nearest accepted t in [tnear, tfar], or tfar."""
        best = tfar
        for k, (i0, i1, i2) in enumerate(self.indices):
            p0, p1, p2 = (self.positions[i][:3].astype(np.float64) for i in (i0, i1, i2))
            if mesh_id is not None and self.mesh_ids[k] != mesh_id:
                continue
            if ignore_backface and np.dot(direction, np.cross(p0 - p1, p2 - p0)) < 0:
                continue
            e1, e2 = p1 - p0, p2 - p0
            pv = np.cross(direction, e2)
            det = np.dot(e1, pv)
            if abs(det) < 1e-12:
                continue
            tv = origin - p0
            u = np.dot(tv, pv) / det
            qv = np.cross(tv, e1)
            v = np.dot(direction, qv) / det
            t = np.dot(e2, qv) / det
            if u < 0 or v < 0 or u + v > 1 or t < tnear or t > best:
                continue
            best = t
        return best


def nearest(image, u, v):
    w, h = image['width'], image['height']
    pixels = np.array(image['pixels'], F).reshape(h, w, 4)  # first stored row first, row 0 at the bottom
    col = int(np.floor(F(u) * F(w))) & (w - 1)
    row = int(np.floor(F(v) * F(h))) & (h - 1)
    return pixels[h - 1 - row, col]


def secondary(mesh, hit, axis, t, b, f, rays):
    origin = np.array(hit['org'], np.float64) + np.float64(hit['tfar']) * np.array(hit['dir'], np.float64)
    mesh_id = mesh.mesh_ids[hit['prim']] if f.get('sameMesh') else None
    out = []
    for d in rays:
        direction = (d[0] * t + d[1] * b + d[2] * axis).astype(F)
        hit_t = mesh.intersect(origin, direction.astype(np.float64), f['min'], f['max'], f['ignoreBackface'],
                               mesh_id)
        out.append((direction, F(hit_t)))
    return out


def evaluate(c):
    mesh = Mesh(c['mesh'])
    hit = c['hit']
    kind, f = c['kind'], c.get('fields', {})
    rand = Rand(c.get('seed', 1))
    if kind in ('ao', 'bent', 'thickness'):
        rays = table(f['cosine'], f['spread'], f['count'])
        count = F(f['count'])
        inv = F(1) / F(f['max']) if f['max'] > 1e-7 else F(1)
        mx = F(f['max'])
        if kind == 'ao':
            darkening = F(1)
            if 'normalMap' in f:
                i0, i1, i2 = mesh.indices[hit['prim']]
                p0, p1, p2 = (mesh.positions[i][:3] for i in (i0, i1, i2))
                w0, w1, w2 = (mesh.uvs[i] for i in (i0, i1, i2))
                e1, e2 = p1 - p0, p2 - p0
                du1, dv1 = w1 - w0
                du2, dv2 = w2 - w0

                def unit_above(v):
                    length = np.sqrt(F(np.dot(v, v)))
                    return v / length if length > 1e-5 else v
                tv = unit_above((dv2 * e1 - dv1 * e2).astype(F))
                bv = unit_above((du2 * e1 - du1 * e2).astype(F))
                sign = F(1) if du1 * dv2 - du2 * dv1 > 0 else F(-1)
                uv = mesh.at(mesh.uvs, hit, 2)
                nm, pm = f['normalMap'], f['positionMap']
                axis = normalize_or_zero(F(2) * nearest(nm, *uv)[:3] - F(1))
                x, y = F(1) / F(nm['width']), F(1) / F(nm['height'])

                def along(sx, sy):
                    u, v = uv
                    near = nearest(nm, u + sx, v + sy) - nearest(nm, u - sx, v - sy)
                    nw = F(0.2) * min(nearest(pm, u - sx, v - sy)[3], nearest(pm, u + sx, v + sy)[3])
                    far = nearest(nm, u + 2 * sx, v + 2 * sy) - nearest(nm, u - 2 * sx, v - 2 * sy)
                    fw = F(0.1) * min(nearest(pm, u - 2 * sx, v - 2 * sy)[3], nearest(pm, u + 2 * sx, v + 2 * sy)[3])
                    return near * nw + far * fw
                du, dv = along(x, F(0)), along(F(0), y)
                darkening = F(1) + min(F(0), sign * (np.dot(du[:3], tv) + np.dot(dv[:3], bv)))
            else:
                axis = normalize_or_zero(mesh.at(mesh.normals, hit, 3))
            remaining = count
            if axis.any():
                t, b = frame(axis, rand)
                for _, ht in secondary(mesh, hit, axis, t, b, f, rays):
                    if not mx > ht:
                        continue
                    if f['attenuation'] == 0:
                        remaining -= F(1)
                    elif f['attenuation'] == 1:
                        remaining -= F(1) - (ht * inv) ** 2
                    else:
                        remaining -= (mx - ht) * inv
            return [remaining * darkening / count] * 3
        if kind == 'bent':
            axis = normalize_or_zero(mesh.at(mesh.normals, hit, 3))
            if not axis.any():
                return [0, 0, 0]
            t, b = frame(axis, rand)
            open_rays = [d for d, ht in secondary(mesh, hit, axis, t, b, f, rays) if ht == mx]
            return list(np.sum(open_rays, axis=0) / F(len(open_rays))) if open_rays else list(axis)
        axis = normalize_or_zero(-mesh.at(mesh.normals, hit, 3))
        value = count
        if axis.any():
            t, b = frame(axis, rand)
            for _, ht in secondary(mesh, hit, axis, t, b, f, rays):
                if mx > ht:
                    value -= (mx - ht) * inv
        return [value / count] * 3
    if kind == 'height':
        d = np.array(hit['dir'], F)
        h = np.sqrt(F(np.dot(d, d))) * (F(c['frontalDistance']) - F(hit['tfar']))
        return [h] * 3
    if kind == 'position':
        q = (mesh.at(mesh.positions, hit, 3) - np.array(f['offset'], F)) * np.array(f['scale'], F)
        return [q[f['axis']]] * 3 if f['axis'] >= 0 else list(q)
    if kind == 'normal':
        return list(mesh.at(mesh.normals, hit, 3))
    if kind == 'vertexColor':
        return list(mesh.at(mesh.colors, hit, 3))
    if kind == 'triangleColor':
        return list(mesh.triangle_colors[hit['prim']])
    if kind == 'curvature':
        k = mesh.at(mesh.curvatures, hit, 1)[0]
        value = np.tanh(k) if f['softSaturate'] else k * F(f['intensity']) + F(0.5)
        return [value] * 3
    if kind == 'texture':
        return list(nearest(f['texture'], *mesh.at(mesh.uvs, hit, 2))[:3])
    if kind == 'textureNormal':
        n = normalize_or_zero(mesh.at(mesh.normals, hit, 3))
        t = normalize_or_zero(mesh.at(mesh.tangents, hit, 3))
        b = normalize_or_zero(mesh.at(mesh.binormals, hit, 3))
        flip = False
        if f['perFragment']:
            w = np.cross(n, t).astype(F)
            flip = np.dot(w, b) < 0
            b = w
        if bool(f['invertGreen']) != flip:
            b = -b
        s = F(2) * nearest(f['texture'], *mesh.at(mesh.uvs, hit, 2))[:3] - F(1)
        r = s[0] * t + s[1] * b + s[2] * n
        return list((r + F(1)) * F(0.5))
    raise ValueError('unknown kind ' + kind)


def main():
    cases = json.load(open(sys.argv[1]))
    mismatches = 0
    for number, c in enumerate(cases):
        if 'table' in c:
            t = c['table']
            want = np.array(table(t['cosine'], t['spread'], t['count']), F).reshape(-1)
            got = np.array(t['directions'], F)
            tolerance = 1e-6
        elif 'frame' in c:
            fr = c['frame']
            rand = Rand(fr['seed'])
            want = np.concatenate([np.concatenate(frame(n, rand)) for n in fr['normals']])
            got = np.array(fr['frames'], F)
            tolerance = 1e-6
        else:
            want = np.array(evaluate(c), F)
            got = np.array(c['added'], F)
            tolerance = 1e-4
        if want.shape != got.shape or not np.allclose(want, got, rtol=0, atol=tolerance):
            mismatches += 1
            print('case', number, c.get('name', ''), 'want', want.tolist(), 'got', got.tolist())
    print(len(cases), 'cases,', mismatches, 'mismatches')
    return 1 if mismatches else 0


if __name__ == '__main__':
    sys.exit(main())
