#!/usr/bin/env python3
"""Draws what a histogram view of one component should show, independently of the Qt code.

Usage: histogram_drawing.py out.png width height plot_r plot_g plot_b maximum count0 count1 ...
The view has no labels and no margin, a display range of [0, 1] and as many bins as pixel columns, so each
column shows its own bin: a red line from int(H - count * H / maximum + 0.5) down, H being the height below the
10-pixel top margin and cut there, over grey ticks at 0, 0.25, 0.5 and 0.75 on the plot's colour.
"""
import sys

from PIL import Image, ImageDraw


def main():
    out = sys.argv[1]
    width, height = int(sys.argv[2]), int(sys.argv[3])
    plot = tuple(int(v) for v in sys.argv[4:7])
    maximum = int(sys.argv[7])
    counts = [int(v) for v in sys.argv[8:]]
    image = Image.new("RGB", (width, height), plot)
    draw = ImageDraw.Draw(image)
    for k in range(5):
        x = int(width * (k * 0.25))
        draw.line([(x, 0), (x, height + 3)], fill=(90, 90, 90))
    top = 10
    bars = height - top
    for x, c in enumerate(counts[:width]):
        if c <= 0:
            continue
        # A count above the maximum is cut at the top of the bars' area.
        y = max(int(bars - c * bars / maximum + 0.5), 0)
        draw.line([(x, top + y), (x, top + bars)], fill=(188, 50, 50))
    image.save(out)


if __name__ == "__main__":
    main()
