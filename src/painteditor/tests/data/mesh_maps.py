#!/usr/bin/python3
"""Mesh-map and tweak image fixtures, and the texels a viewport layer must hold for them.

  mesh_maps.py write FOLDER
      Writes "ao.png" (8 x 8 RGBA), "curvature.tga" (8 x 8 RGB), "normal.png" (8 x 8 RGB) and "tweak.png" (4 x 4
      RGB) with PIL.
  mesh_maps.py expect FILE WIDTH HEIGHT
      Prints, as hex, the RGBA8 rows a layer of WIDTH x HEIGHT holds for the image: bottom row first (GL's order),
      red first whatever the file stores, opaque alpha for three channels, and halved by 2 x 2 box averages
      ((a + b + c + d + 1) >> 2) until it has the layer's size.
"""
import sys

import numpy
from PIL import Image


def pattern(width, height, channels, salt):
    y, x = numpy.mgrid[0:height, 0:width]
    planes = [(x * 29 + y * 7 + salt) % 256, (y * 31 + salt * 3) % 256, ((x ^ y) * 17 + salt) % 256,
              (255 - x * y * 3) % 256]
    return numpy.dstack(planes[:channels]).astype(numpy.uint8)


def write(folder):
    Image.fromarray(pattern(8, 8, 4, 1), "RGBA").save(folder + "/ao.png")
    Image.fromarray(pattern(8, 8, 3, 2), "RGB").save(folder + "/curvature.tga")
    Image.fromarray(pattern(8, 8, 3, 3), "RGB").save(folder + "/normal.png")
    Image.fromarray(pattern(4, 4, 3, 4), "RGB").save(folder + "/tweak.png")


def expect(path, width, height):
    pixels = numpy.asarray(Image.open(path).convert("RGBA")).astype(numpy.uint32)[::-1]
    while pixels.shape[1] > width or pixels.shape[0] > height:
        pixels = (pixels[0::2, 0::2] + pixels[0::2, 1::2] + pixels[1::2, 0::2] + pixels[1::2, 1::2] + 1) >> 2
    print(pixels.astype(numpy.uint8).tobytes().hex())


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        expect(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
