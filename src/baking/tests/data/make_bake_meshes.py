#!/usr/bin/python3
"""Writes the ray-casting fixtures of the baking tests as OBJ files into the folder given.

All lie over the unit square of the xy plane (z up); a triangle listed counter-clockwise seen from +z faces up.
- plane.obj: "plane", two triangles at z = 0 facing up.
- heightfield.obj: "height_high", a 128 x 128 grid over x in [0, 0.75], y in [0, 1], z = 0.05 sin 2pi x sin 2pi y.
- backwards.obj: "back_high" at z = 0.01: y < 0.5 wound clockwise (facing down), y >= 0.5 facing up.
- overlap.obj: "A_high" over x in [0, 0.75] at z = 0.02, "B_high" over x in [0.25, 1] at z = -0.02.
"""
import os
import sys

import numpy as np


def quad(x0, x1, y0, y1, z, up=True):
    v = np.array([[x0, y0, z], [x1, y0, z], [x1, y1, z], [x0, y1, z]], dtype=np.float64)
    f = [(0, 1, 2), (0, 2, 3)] if up else [(0, 2, 1), (0, 3, 2)]
    return v, np.array(f)


def grid(n, width, height, z_of):
    xs = np.linspace(0.0, width, n + 1)
    ys = np.linspace(0.0, height, n + 1)
    x, y = np.meshgrid(xs, ys, indexing='xy')
    v = np.stack([x.ravel(), y.ravel(), z_of(x, y).ravel()], axis=1)
    faces = []
    for j in range(n):
        for i in range(n):
            a = j * (n + 1) + i
            b, c, d = a + 1, a + n + 2, a + n + 1
            faces += [(a, b, c), (a, c, d)]
    return v, np.array(faces)


def write(path, objects):
    """objects: (name, vertices, faces) in order; faces index each object's own vertices."""
    with open(path, 'w') as out:
        base = 1
        for name, v, f in objects:
            out.write(f'o {name}\n')
            for p in v:
                out.write(f'v {p[0]:.9g} {p[1]:.9g} {p[2]:.9g}\n')
            for t in f:
                out.write(f'f {t[0] + base} {t[1] + base} {t[2] + base}\n')
            base += len(v)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, 'plane.obj'), [('plane', *quad(0, 1, 0, 1, 0.0))])
    v, f = grid(128, 0.75, 1.0, lambda x, y: 0.05 * np.sin(2 * np.pi * x) * np.sin(2 * np.pi * y))
    write(os.path.join(folder, 'heightfield.obj'), [('height_high', v, f)])
    down_v, down_f = quad(0, 1, 0, 0.5, 0.01, up=False)
    up_v, up_f = quad(0, 1, 0.5, 1, 0.01, up=True)
    write(os.path.join(folder, 'backwards.obj'),
          [('back_high', np.vstack([down_v, up_v]), np.vstack([down_f, up_f + len(down_v)]))])
    write(os.path.join(folder, 'overlap.obj'),
          [('A_high', *quad(0, 0.75, 0, 1, 0.02)), ('B_high', *quad(0.25, 1, 0, 1, -0.02))])


if __name__ == '__main__':
    main(sys.argv[1])
