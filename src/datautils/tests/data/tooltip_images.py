#!/usr/bin/env python3
"""Reads HTML on stdin and prints, one per line, "<format> <width>x<height>" of every inline base64 image."""
import base64
import io
import re
import sys

from PIL import Image

html = sys.stdin.read()
for encoded in re.findall(r'src="data:image/png;base64,([A-Za-z0-9+/=]+)"', html):
    image = Image.open(io.BytesIO(base64.b64decode(encoded, validate=True)))
    print(f"{image.format} {image.size[0]}x{image.size[1]}")
