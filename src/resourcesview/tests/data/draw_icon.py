#!/usr/bin/python3
"""Draws what a list icon of a square grid must look like, from the grid size alone, with PIL.

usage: draw_icon.py SIZE PREVIEW.png [BADGE.png] OUT.png

The canvas is SIZE plus a margin of SIZE // 20 on every side, transparent; the preview is centred in the
inner square (it is never larger than the square here, so it is pasted unscaled). With a badge, a right
triangle is cleared from the inner square's bottom-right corner (legs: margin + 3/2 of the badge side;
the pixels whose centres lie strictly inside it, since a fill leaves out centres on the slanted edge) and the badge fills the square of at most 16 pixels that ends at the
inner square's last pixel, no further left or up than three quarters of the size.
"""
import sys
from PIL import Image

size = int(sys.argv[1])
preview = Image.open(sys.argv[2]).convert("RGBA")
badge = Image.open(sys.argv[3]).convert("RGBA") if len(sys.argv) == 5 else None
out = sys.argv[-1]

margin = size // 20
canvas = Image.new("RGBA", (size + 2 * margin, size + 2 * margin), (0, 0, 0, 0))
x = margin + (size - preview.width) // 2
y = margin + (size - preview.height) // 2
canvas.paste(preview, (x, y))

if badge is not None:
    last = margin + size - 1
    left = max(3 * size // 4, last - 16 + 1)
    side = last - left + 1
    leg = margin + 3 * side // 2
    pixels = canvas.load()
    for py in range(canvas.height):
        for px in range(canvas.width):
            # Inside the triangle (last+1, last+1-leg), (last+1-leg, last+1), (last+1, last+1).
            cx, cy = px + 0.5, py + 0.5
            if cx <= last + 1 and cy <= last + 1 and cx + cy > 2 * (last + 1) - leg:
                pixels[px, py] = (0, 0, 0, 0)
    canvas.paste(badge.resize((side, side)), (left, left))

canvas.save(out)
