#!/usr/bin/env python3
"""Draws the colour editor's ramps independently of Qt, with colorsys and PIL.

    color_ramps.py OUT.png KIND WIDTH HEIGHT A B

KIND is one of R G B H S V (a vertical track: row i has t = 1 - i * (1 / HEIGHT), in single precision, and A, B
are the two other channels in their order, r g b or h s v) or SV (a spectrum of hue A: column j has saturation
j * (1 / WIDTH), row i value 1 - i * (1 / HEIGHT)). Each colour is rounded to 8 bits per channel.
"""
import colorsys
import sys

import numpy as np
from PIL import Image


def f32(x):
    return float(np.float32(x))


def level(x):
    return int(round(min(max(x, 0.0), 1.0) * 255))


def main():
    out, kind, width, height, a, b = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(
        sys.argv[5]), float(sys.argv[6])
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    y_step = np.float32(1.0) / np.float32(height)
    x_step = np.float32(1.0) / np.float32(width)
    for i in range(height):
        t = f32(np.float32(1.0) - np.float32(i) * y_step)
        for j in range(width):
            if kind == "SV":
                rgb = colorsys.hsv_to_rgb(a, f32(np.float32(j) * x_step), t)
            elif kind in "RGB":
                channels = [a, b]
                channels.insert("RGB".index(kind), t)
                rgb = channels
            else:
                channels = [a, b]
                channels.insert("HSV".index(kind), t)
                rgb = colorsys.hsv_to_rgb(*channels)
            pixels[j, i] = tuple(level(c) for c in rgb)
    image.save(out)


if __name__ == "__main__":
    main()
