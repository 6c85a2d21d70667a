#!/usr/bin/env python3
"""Writes the gizmo meshes (Wavefront OBJ, triangles) into src/gizmo/resources/gizmo/.

Every mesh is modelled in the gizmo's unit frame: an axis is 0.5 long along +y, and the handles rotate the
meshes onto x and z. Each mesh is a union of convex pieces; a triangle is wound counter-clockwise seen from
outside its piece, which is what the drawing relies on for face culling. Display meshes carry texture
coordinates, picking meshes only positions and normals. Run it again after changing a dimension:

    python3 scripts/make_gizmo_meshes.py
"""

import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "gizmo", "resources", "gizmo")


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


class Mesh:
    def __init__(self):
        self.triangles = []  # ((p0, uv0), (p1, uv1), (p2, uv2))

    def piece(self, triangles, centre):
        """Adds the triangles of one convex piece, each turned to face away from the piece's centre."""
        for tri in triangles:
            (p0, _), (p1, _), (p2, _) = tri
            n = cross(sub(p1, p0), sub(p2, p0))
            if dot(n, n) < 1e-18:
                continue  # the degenerate half of a quad at a cone's tip
            mid = tuple((p0[i] + p1[i] + p2[i]) / 3 for i in range(3))
            if dot(n, sub(mid, centre)) < 0:
                tri = (tri[0], tri[2], tri[1])
            self.triangles.append(tri)

    def mapped(self, f):
        out = Mesh()
        out.triangles = [tuple((f(p), uv) for p, uv in tri) for tri in self.triangles]
        return out

    def extend(self, other):
        self.triangles.extend(other.triangles)
        return self

    def write(self, name, with_uv):
        positions, uvs, normals, faces = {}, {}, [], []

        def index(table, key):
            if key not in table:
                table[key] = len(table) + 1
            return table[key]

        for tri in self.triangles:
            (p0, _), (p1, _), (p2, _) = tri
            normals.append(unit(cross(sub(p1, p0), sub(p2, p0))))
            corners = []
            for p, uv in tri:
                key = tuple(round(c, 6) + 0.0 for c in p)
                vi = index(positions, key)
                if with_uv:
                    ti = index(uvs, tuple(round(c, 6) + 0.0 for c in uv))
                    corners.append("%d/%d/%d" % (vi, ti, len(normals)))
                else:
                    corners.append("%d//%d" % (vi, len(normals)))
            faces.append("f " + " ".join(corners))
        lines = ["# Gizmo mesh %s, written by scripts/make_gizmo_meshes.py" % name, "o %s" % name[:-4]]
        lines += ["v %.6f %.6f %.6f" % p for p in positions]
        if with_uv:
            lines += ["vt %.6f %.6f" % uv for uv in uvs]
        lines += ["vn %.6f %.6f %.6f" % n for n in normals]
        lines += faces
        with open(os.path.join(OUT, name), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


def prism(rings, caps=True):
    """The side quads between consecutive closed rings (equal point counts), and the two end caps."""
    tris = []
    count = len(rings[0])
    for r in range(len(rings) - 1):
        a, b = rings[r], rings[r + 1]
        for i in range(count):
            j = (i + 1) % count
            ua, ub = i / count, (i + 1) / count
            va, vb = r / (len(rings) - 1), (r + 1) / (len(rings) - 1)
            tris.append(((a[i], (ua, va)), (a[j], (ub, va)), (b[j], (ub, vb))))
            tris.append(((a[i], (ua, va)), (b[j], (ub, vb)), (b[i], (ua, vb))))
    if caps:
        for ring, v in ((rings[0], 0.0), (rings[-1], 1.0)):
            for i in range(1, count - 1):
                tris.append(((ring[0], (0.0, v)), (ring[i], (0.5, v)), (ring[i + 1], (1.0, v))))
    return tris


def centre_of(rings):
    points = [p for ring in rings for p in ring]
    return tuple(sum(p[i] for p in points) / len(points) for i in range(3))


def convex(mesh, rings, caps=True):
    mesh.piece(prism(rings, caps), centre_of(rings))


def circle_y(radius, y, segments=16):
    return [(radius * math.cos(2 * math.pi * i / segments), y, radius * math.sin(2 * math.pi * i / segments))
            for i in range(segments)]


def square_y(half, y):
    return [(-half, y, -half), (half, y, -half), (half, y, half), (-half, y, half)]


def box(mesh, lo, hi):
    ring = lambda y: [(lo[0], y, lo[2]), (hi[0], y, lo[2]), (hi[0], y, hi[2]), (lo[0], y, hi[2])]
    convex(mesh, [ring(lo[1]), ring(hi[1])])


def tube_arc(mesh, plane, radius, tube, start, end, segments, sides=8, closed=False):
    """A tube of radius `tube` along an arc of `radius` in the plane "xz" or "xy", from angle start to end."""

    def core(a):
        c, s = math.cos(a), math.sin(a)
        return (radius * c, 0.0, radius * s) if plane == "xz" else (radius * c, radius * s, 0.0)

    def ring(a):
        c, s = math.cos(a), math.sin(a)
        radial = (c, 0.0, s) if plane == "xz" else (c, s, 0.0)
        normal = (0.0, 1.0, 0.0) if plane == "xz" else (0.0, 0.0, 1.0)
        centre = core(a)
        out = []
        for k in range(sides):
            t = 2 * math.pi * k / sides
            out.append(tuple(centre[i] + tube * (math.cos(t) * radial[i] + math.sin(t) * normal[i])
                             for i in range(3)))
        return out

    for s in range(segments):
        a0 = start + (end - start) * s / segments
        a1 = start + (end - start) * (s + 1) / segments
        caps = not closed
        tris = prism([ring(a0), ring(a1)], caps)
        mesh.piece(tris, core((a0 + a1) / 2))


def band(mesh, plane, inner, outer, half, segments):
    """A flat ring between two radii, `half` thick on each side of the plane "xz" or "xy"."""

    def at(r, a, h):
        c, s = r * math.cos(a), r * math.sin(a)
        return (c, h, s) if plane == "xz" else (c, s, h)

    for s in range(segments):
        a0, a1 = 2 * math.pi * s / segments, 2 * math.pi * (s + 1) / segments
        ring = lambda h: [at(inner, a0, h), at(outer, a0, h), at(outer, a1, h), at(inner, a1, h)]
        convex(mesh, [ring(-half), ring(half)])


def rounded_cube(mesh, half, radius, grid=6):
    """A cube of half-size `half` whose edges and corners are rounded with `radius`."""
    inner = half - radius

    def place(p):
        q = tuple(max(-inner, min(inner, c)) for c in p)
        d = unit(sub(p, q))
        return tuple(q[i] + radius * d[i] for i in range(3))

    tris = []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            def point(u, v):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign * half
                p[(axis + 1) % 3] = half * (2 * u / grid - 1)
                p[(axis + 2) % 3] = half * (2 * v / grid - 1)
                return place(tuple(p))

            for u in range(grid):
                for v in range(grid):
                    a, b, c, d = point(u, v), point(u + 1, v), point(u + 1, v + 1), point(u, v + 1)
                    uv = lambda x, y: (x / grid, y / grid)
                    tris.append(((a, uv(u, v)), (b, uv(u + 1, v)), (c, uv(u + 1, v + 1))))
                    tris.append(((a, uv(u, v)), (c, uv(u + 1, v + 1)), (d, uv(u, v + 1))))
    mesh.piece(tris, (0.0, 0.0, 0.0))


def y_to_z(p):
    # +90 degrees about x: +y goes to +z, +z to -y.
    return (p[0], -p[2], p[1])


def main():
    os.makedirs(OUT, exist_ok=True)

    m = Mesh()  # an arrow along +y: shaft to 0.374, cone to the tip at 0.5
    convex(m, [circle_y(0.005, 0.0), circle_y(0.005, 0.374)])
    convex(m, [circle_y(0.022, 0.374), [(0.0, 0.5, 0.0)] * 16], caps=True)
    m.write("gizmo_axis_translate.obj", True)

    m = Mesh()  # a thin stem ending in a small block
    convex(m, [circle_y(0.005, 0.0), circle_y(0.005, 0.442)])
    box(m, (-0.027, 0.442, -0.027), (0.027, 0.496, 0.027))
    m.write("gizmo_axis_scale.obj", True)

    m = Mesh()  # picking volume of an axis, widening towards the tip
    profile = [(0.0, 0.0194), (0.167, 0.0194), (0.333, 0.03), (0.5, 0.03)]
    for (y0, h0), (y1, h1) in zip(profile, profile[1:]):
        convex(m, [square_y(h0, y0), square_y(h1, y1)])
    m.write("gizmo_axis_collision.obj", False)

    m = Mesh()  # a quarter ring between +x and +z
    tube_arc(m, "xz", 0.5, 0.005, 0.0, math.pi / 2, 24)
    m.write("gizmo_axis_rotate_quarter.obj", True)

    m = Mesh()  # picking volume of a full rotation ring
    band(m, "xz", 0.467, 0.533, 0.029, 64)
    m.write("gizmo_axis_rotate_collision.obj", False)

    m = Mesh()  # the bar of a two-axis handle parallel to x
    box(m, (0.003, -0.0035, 0.1865), (0.191, 0.0035, 0.1935))
    m.write("gizmo_double_axis_LX.obj", True)

    m = Mesh()  # the bar parallel to z
    box(m, (0.1865, -0.0035, 0.003), (0.1935, 0.0035, 0.191))
    m.write("gizmo_double_axis_LY.obj", True)

    m = Mesh()  # picking plate of the two-axis handle: the square minus its inner corner
    half = 0.0203 / 2
    box(m, (0.125, -half, 0.03125), (0.21875, half, 0.21875))
    box(m, (0.03125, -half, 0.125), (0.125, half, 0.21875))
    m.write("gizmo_double_axis_collision.obj", False)

    m = Mesh()  # the centre ball
    rounded_cube(m, 0.0625, 0.02)
    m.write("gizmo_axis_center.obj", True)

    m = Mesh()  # the symmetry plane's double-headed arrow along z, with a small cross at its centre
    convex(m, [circle_y(0.005, -0.186), circle_y(0.005, 0.186)])
    convex(m, [circle_y(0.022, 0.186), [(0.0, 0.3125, 0.0)] * 16])
    convex(m, [circle_y(0.022, -0.186), [(0.0, -0.3125, 0.0)] * 16])
    box(m, (-0.0625, -0.004, -0.004), (0.0625, 0.004, 0.004))
    box(m, (-0.004, -0.004, -0.0625), (0.004, 0.004, 0.0625))
    m.mapped(y_to_z).write("gizmo_axis_symmetry.obj", True)

    m = Mesh()  # its picking beam, widened into a diamond at the centre
    box(m, (-0.025, -0.3125, -0.025), (0.025, 0.3125, 0.025))
    diamond = lambda y: [(0.069, y, 0.0), (0.0, y, 0.069), (-0.069, y, 0.0), (0.0, y, -0.069)]
    convex(m, [diamond(-0.025), diamond(0.025)])
    m.mapped(y_to_z).write("gizmo_axis_symmetry_collision.obj", False)

    m = Mesh()  # the surface-placement marker, flat in xz
    box(m, (-0.125, -0.002, -0.125), (0.125, 0.002, 0.125))
    m.write("gizmo_projection_surface.obj", True)

    m = Mesh()
    box(m, (-0.1625, -0.02, -0.1625), (0.1625, 0.02, 0.1625))
    m.write("gizmo_projection_surface_collision.obj", False)

    m = Mesh()  # the camera-facing rotation circle, in xy
    tube_arc(m, "xy", 0.615, 0.005, 0.0, 2 * math.pi, 64, closed=True)
    m.write("gizmo_camera_rotate.obj", True)

    m = Mesh()
    band(m, "xy", 0.585, 0.645, 0.015, 64)
    m.write("gizmo_camera_rotate_collision.obj", False)


if __name__ == "__main__":
    main()
