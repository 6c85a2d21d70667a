#!/usr/bin/env python3
"""Draws the markers of a levels strip as the strip should paint them, for a pixel comparison.

usage: draw_level_markers.py OUT.png WIDTH HEIGHT BACKGROUND TIP:COLOUR[:flipped] ...

Each marker is the outer pentagon (0,0) (9,0) (9,8) (4,12) (0,8) in Qt's gray #a0a0a4 with the inner pentagon
(1,1) (8,1) (8,7) (4,11) (1,7) in COLOUR, placed with its x 4 on the tip and its top 13 rows above the bottom
(flipped: mirrored, its top on row 13). A pixel is filled when its centre lies inside the pentagon, as an
aliased fill covers pixels; a centre exactly on an edge is inside for an edge on the right of the shape and
outside for one on its left, which sampling a hair left of the centre gives.
"""
import sys
from PIL import Image

OUTER = [(0, 0), (9, 0), (9, 8), (4, 12), (0, 8)]
INNER = [(1, 1), (8, 1), (8, 7), (4, 11), (1, 7)]


def inside(polygon, x, y):
    crossings = False
    n = len(polygon)
    for i in range(n):
        (x0, y0), (x1, y1) = polygon[i], polygon[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if x < xc:
                crossings = not crossings
    return crossings


def fill(image, polygon, ox, oy, flipped, colour):
    width, height = image.size
    for py in range(height):
        for px in range(width):
            x = px + 0.5 - 1.0 / 256 - ox
            y = py + 0.5 - oy
            if flipped:
                y = -y
            if inside(polygon, x, y):
                image.putpixel((px, py), colour)


def main(args):
    out, width, height, background = args[0], int(args[1]), int(args[2]), args[3]
    image = Image.new('RGB', (width, height), background)
    for marker in args[4:]:
        parts = marker.split(':')
        tip, colour, flipped = int(parts[0]), parts[1], len(parts) > 2
        oy = 13 if flipped else height - 13
        fill(image, OUTER, tip - 4, oy, flipped, (0xa0, 0xa0, 0xa4))
        fill(image, INNER, tip - 4, oy, flipped, Image.new('RGB', (1, 1), colour).getpixel((0, 0)))
    image.save(out)


if __name__ == '__main__':
    main(sys.argv[1:])
