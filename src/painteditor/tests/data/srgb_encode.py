#!/usr/bin/env python3
"""Encodes linear grey values as 8-bit sRGB through PIL's colour management (LittleCMS): each value becomes the
CIE L* of that luminance, and the LAB -> sRGB transform of PIL's built-in profiles gives the sRGB byte.
Reads a JSON list of linear values in [0, 1] on stdin, prints the JSON list of bytes."""
import json
import sys

from PIL import Image, ImageCms


def lightness(y):
    epsilon = (6.0 / 29.0) ** 3
    f = y ** (1.0 / 3.0) if y > epsilon else y / (3.0 * (6.0 / 29.0) ** 2) + 4.0 / 29.0
    return 116.0 * f - 16.0


values = json.load(sys.stdin)
# LAB images hold L* scaled to bytes (a and b offset by 128), so each value is interpolated between the
# encodings of its two nearest L bytes.
lab = ImageCms.createProfile("LAB")
srgb = ImageCms.createProfile("sRGB")
transform = ImageCms.buildTransform(lab, srgb, "LAB", "RGB", ImageCms.Intent.RELATIVE_COLORIMETRIC)
ramp = Image.new("LAB", (256, 1))
ramp.putdata([(level, 128, 128) for level in range(256)])
encoded = [pixel[0] for pixel in ImageCms.applyTransform(ramp, transform).getdata()]
out = []
for value in values:
    position = lightness(min(max(value, 0.0), 1.0)) * 255.0 / 100.0
    low = int(position)
    high = min(low + 1, 255)
    t = position - low
    out.append(round(encoded[low] * (1.0 - t) + encoded[high] * t))
print(json.dumps(out))
