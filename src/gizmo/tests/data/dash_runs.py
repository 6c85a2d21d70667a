#!/usr/bin/python3
"""The dashes of a drawn rectangle outline as PIL reads them, for the rectangle renderable's tests.

Argument: a PNG of an outline drawn over black. Finds the box of lit pixels (a channel sum above 90), takes the
lit row nearest the bottom of the box that has the most lit pixels (line smoothing spreads an edge over two rows),
and writes, as JSON, the lengths of its lit and dark runs between the two corners, without the first and the last
run, which the corners' margin cuts: {"box": [x0, y0, x1, y1], "on": [...], "off": [...]}.
"""

import json
import sys

from PIL import Image

MARGIN = 3


def main():
    with Image.open(sys.argv[1]) as image:
        rgb = image.convert("RGB")
    width, height = rgb.size
    pixels = rgb.load()

    def lit(x, y):
        return sum(pixels[x, y]) > 90

    points = [(x, y) for y in range(height) for x in range(width) if lit(x, y)]
    if not points:
        json.dump({"box": [], "on": [], "off": []}, sys.stdout)
        return
    x0 = min(p[0] for p in points)
    x1 = max(p[0] for p in points)
    y0 = min(p[1] for p in points)
    y1 = max(p[1] for p in points)
    # The image's top row is the drawn square's top edge or its bottom one, whichever way it was written:
    # both edges are dashed alike, so the last lit rows are as good as any.
    rows = [y for y in (y1, y1 - 1) if y >= y0]
    row = max(rows, key=lambda y: sum(1 for x in range(x0, x1 + 1) if lit(x, y)))

    runs = {True: [], False: []}
    state = lit(x0 + MARGIN, row)
    length = 0
    for x in range(x0 + MARGIN, x1 - MARGIN + 1):
        if lit(x, row) == state:
            length += 1
            continue
        runs[state].append(length)
        state = not state
        length = 1
    runs[state].append(length)
    # Without the runs that the margin cuts: the first one and the last one.
    first_state = lit(x0 + MARGIN, row)
    runs[first_state] = runs[first_state][1:]
    runs[state] = runs[state][:-1]
    json.dump({"box": [x0, y0, x1, y1], "on": runs[True], "off": runs[False]}, sys.stdout)


if __name__ == "__main__":
    main()
