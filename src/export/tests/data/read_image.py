#!/usr/bin/env python3
"""Prints what PIL reads of an image file: mode, size and the pixel at (x, y), as JSON."""
import json
import sys

from PIL import Image

path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with Image.open(path) as image:
    pixel = image.getpixel((x, y))
    if not isinstance(pixel, tuple):
        pixel = (pixel,)
    print(json.dumps({"format": image.format, "mode": image.mode, "size": list(image.size), "pixel": list(pixel)}))
