#!/usr/bin/python3
"""Fills triangles (or polygons) given in UV coordinates with flat RGBA8 colours, in order, over a transparent
black image.

Input file: "W H" on the first line, then one triangle a line: "r g b a u0 v0 u1 v1 u2 v2" (colour bytes,
UVs in [0, 1]); a line of more corners ("r g b a u0 v0 ... un vn") fills that polygon. Writes the W x H RGBA8
pixels (row 0 = v near 0) to the output file given second.
Pixel (x, y) has its centre at UV ((x + 0.5) / W, (y + 0.5) / H), so UV u maps to PIL's u W - 0.5."""
import sys

from PIL import Image, ImageDraw


def main():
    with open(sys.argv[1]) as f:
        w, h = (int(t) for t in f.readline().split())
        image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        for line in f:
            t = line.split()
            if len(t) < 10 or len(t) % 2:
                continue
            colour = tuple(int(c) for c in t[:4])
            uv = [float(c) for c in t[4:]]
            points = [(uv[2 * i] * w - 0.5, uv[2 * i + 1] * h - 0.5) for i in range(len(uv) // 2)]
            draw.polygon(points, fill=colour)
    with open(sys.argv[2], "wb") as out:
        out.write(image.tobytes())


if __name__ == "__main__":
    main()
