#!/usr/bin/python3
"""Finds a preview sphere's disc in a grab of the main window, with PIL.

usage: find_sphere_disc.py GRAB [LEFT]

A lit sphere is a round patch of smoothly shaded pixels: neighbours differ a little, never by an edge's step,
while the window's flat panels do not change at all and text and frames change sharply. The patches of such
pixels are gathered; a disc is a patch from 40 to 140 pixels across, about as high as wide, filling a circle's
share of its box, whose inside differs from the panel around it and is shaded (its brightness spreads). Only
patches whose left side is at LEFT or beyond count (the docks' side). Prints one JSON line of what was found;
exits 0 when a disc was found, 1 when none, 2 on bad input.
"""
import json
import sys

from PIL import Image


def main():
    if len(sys.argv) < 2:
        print("usage: find_sphere_disc.py GRAB [LEFT]", file=sys.stderr)
        return 2
    try:
        image = Image.open(sys.argv[1]).convert("RGB")
    except OSError as error:
        print(error, file=sys.stderr)
        return 2
    left = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    width, height = image.size
    pixels = image.load()

    def step(a, b):
        return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))

    # Smooth: some neighbour differs by 1 to 24, none by more than 40.
    smooth = bytearray(width * height)
    for y in range(1, height - 1):
        for x in range(max(1, left), width - 1):
            p = pixels[x, y]
            steps = (step(p, pixels[x + 1, y]), step(p, pixels[x - 1, y]), step(p, pixels[x, y + 1]),
                     step(p, pixels[x, y - 1]))
            if max(steps) <= 40 and any(0 < s <= 24 for s in steps):
                smooth[y * width + x] = 1

    seen = bytearray(width * height)
    found = []
    for start in range(width * height):
        if not smooth[start] or seen[start]:
            continue
        seen[start] = 1
        stack = [start]
        count = 0
        x0, y0, x1, y1 = width, height, 0, 0
        while stack:
            i = stack.pop()
            count += 1
            x, y = i % width, i // width
            x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
            # Eight neighbours and a gap of one: the shading's flat rings do not split the disc.
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (2, 0), (-2, 0), (0, 2), (0, -2), (1, 1), (-1, -1),
                           (1, -1), (-1, 1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < width and 0 <= ny < height:
                    j = ny * width + nx
                    if smooth[j] and not seen[j]:
                        seen[j] = 1
                        stack.append(j)
        w, h = x1 - x0 + 1, y1 - y0 + 1
        if not (40 <= w <= 140 and 40 <= h <= 140 and 0.8 <= w / h <= 1.25):
            continue
        fill = count / float(w * h)
        # The inside of the box, against the ring of panel just outside it.
        inside = [pixels[x, y] for y in range(y0 + h // 4, y1 - h // 4) for x in range(x0 + w // 4, x1 - w // 4)]
        ring = [pixels[x, y] for x in range(max(0, x0 - 3), min(width, x1 + 4)) for y in (max(0, y0 - 3),
                                                                                        min(height - 1, y1 + 3))]
        luminance = [0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] for p in inside]
        mean = sum(luminance) / len(luminance)
        spread = (sum((v - mean) ** 2 for v in luminance) / len(luminance)) ** 0.5
        ring_colour = [sum(p[c] for p in ring) / len(ring) for c in range(3)]
        inside_colour = [sum(p[c] for p in inside) / len(inside) for c in range(3)]
        contrast = max(abs(a - b) for a, b in zip(ring_colour, inside_colour))
        found.append({"x": x0, "y": y0, "width": w, "height": h, "fill": round(fill, 3),
                      "spread": round(spread, 2), "contrast": round(contrast, 2)})
    discs = [d for d in found if 0.45 <= d["fill"] <= 0.95 and d["spread"] >= 3.0 and d["contrast"] >= 8.0]
    print(json.dumps({"discs": discs, "candidates": found}))
    return 0 if discs else 1


if __name__ == "__main__":
    sys.exit(main())
