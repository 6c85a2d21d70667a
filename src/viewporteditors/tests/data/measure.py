#!/usr/bin/python3
"""What a drawn guide looks like, as PIL reads it, for the viewport editor renderables' tests.

Arguments: a PNG drawn over black and a threshold on the channel sum above which a pixel counts as lit.
Writes, as JSON: the box of lit pixels [x0, y0, x1, y1] (empty when nothing is lit), the RGB of the box's
centre pixel, and the lengths of the lit and dark runs along the lit row nearest the box's bottom with the most
lit pixels, without the first and last run (the corners cut them): {"box", "centre", "on", "off"}.
"""

import json
import sys

from PIL import Image

MARGIN = 3


def main():
    threshold = int(sys.argv[2])
    with Image.open(sys.argv[1]) as image:
        rgb = image.convert("RGB")
    width, height = rgb.size
    pixels = rgb.load()

    def lit(x, y):
        return sum(pixels[x, y]) > threshold

    points = [(x, y) for y in range(height) for x in range(width) if lit(x, y)]
    if not points:
        json.dump({"box": [], "centre": [], "on": [], "off": []}, sys.stdout)
        return
    x0 = min(p[0] for p in points)
    x1 = max(p[0] for p in points)
    y0 = min(p[1] for p in points)
    y1 = max(p[1] for p in points)
    centre = list(pixels[(x0 + x1) // 2, (y0 + y1) // 2])
    rows = [y for y in (y1, y1 - 1) if y >= y0]
    row = max(rows, key=lambda y: sum(1 for x in range(x0, x1 + 1) if lit(x, y)))
    runs = {True: [], False: []}
    start = x0 + MARGIN
    state = lit(start, row) if start <= x1 - MARGIN else False
    length = 0
    for x in range(start, x1 - MARGIN + 1):
        if lit(x, row) == state:
            length += 1
            continue
        runs[state].append(length)
        state = not state
        length = 1
    runs[state].append(length)
    first_state = lit(start, row)
    runs[first_state] = runs[first_state][1:]
    runs[state] = runs[state][:-1]
    json.dump({"box": [x0, y0, x1, y1], "centre": centre, "on": runs[True], "off": runs[False]}, sys.stdout)


if __name__ == "__main__":
    main()
