"""Which pixels of a view see a lit surface under a light straight above: a ray cast per pixel centre, written
from the scene's description alone.

usage: shadow_reference.py <size> <m00,m01,...,m33> <plane half size> <box half size> <box bottom> <box top> <out.pgm>
The matrix is clip-from-world, row by row. The scene: the square plane y = 0 of the given half size and the box
[-b, b] x [bottom, top] x [-b, b] floating over it. A pixel is 255 when its nearest surface is the plane outside the box's
footprint or the box's top face (both face the light and see it), else 0 (the box's sides face sideways, the
plane under the box is in its shadow, and a pixel that misses everything shows no surface).
"""
import sys

import numpy as np


def main():
    size = int(sys.argv[1])
    m = np.array([float(v) for v in sys.argv[2].split(",")], dtype=np.float64).reshape(4, 4)
    half, box, bottom, top = (float(v) for v in sys.argv[3:7])
    inverse = np.linalg.inv(m)
    centres = (np.arange(size) + 0.5) / size * 2.0 - 1.0
    nx, ny = np.meshgrid(centres, centres)  # row 0 is the bottom row, as GL reads back
    near = np.stack([nx, ny, -np.ones_like(nx), np.ones_like(nx)], axis=-1) @ inverse.T
    far = np.stack([nx, ny, np.ones_like(nx), np.ones_like(nx)], axis=-1) @ inverse.T
    origin = near[..., :3] / near[..., 3:]
    direction = far[..., :3] / far[..., 3:] - origin

    lit = np.zeros(nx.shape, dtype=bool)
    best = np.full(nx.shape, np.inf)
    # The plane.
    with np.errstate(divide="ignore", invalid="ignore"):
        t = -origin[..., 1] / direction[..., 1]
    p = origin + t[..., None] * direction
    on_plane = (t > 0) & (np.abs(p[..., 0]) <= half) & (np.abs(p[..., 2]) <= half)
    best = np.where(on_plane, t, best)
    lit = np.where(on_plane, ~((np.abs(p[..., 0]) < box) & (np.abs(p[..., 2]) < box)), lit)
    # The box: slabs; the entry face decides.
    low = np.array([-box, bottom, -box])
    high = np.array([box, top, box])
    with np.errstate(divide="ignore", invalid="ignore"):
        t0 = (low - origin) / direction
        t1 = (high - origin) / direction
    enter = np.minimum(t0, t1)
    leave = np.maximum(t0, t1)
    t_in = enter.max(axis=-1)
    t_out = leave.min(axis=-1)
    hit = (t_in <= t_out) & (t_in > 0) & (t_in < best)
    top = np.argmax(enter, axis=-1) == 1
    lit = np.where(hit, top & (direction[..., 1] < 0), lit)

    image = np.where(lit, 255, 0).astype(np.uint8)[::-1]  # PGM rows from the top
    with open(sys.argv[7], "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (size, size))
        out.write(image.tobytes())


if __name__ == "__main__":
    main()
