#!/usr/bin/python3
"""Writes the ID maps of the colour-selection tests into FOLDER, 2 x 2 pixels each, with PIL:
  rgba8.png  RGBA 8-bit straight: bottom-left black opaque, top-right red with alpha 0, others grey opaque
  lum16.png  16-bit grey: bottom-left 32768, others 0
  rgb8.png   RGB 8-bit: bottom-left (10, 200, 30), top-right (255, 255, 255), others black
Row 0 of an image file is its top row.  Usage: id_maps.py FOLDER"""
import os
import sys

import numpy
from PIL import Image

folder = sys.argv[1]
rgba = numpy.full((2, 2, 4), 128, numpy.uint8)
rgba[:, :, 3] = 255
rgba[1, 0] = (0, 0, 0, 255)
rgba[0, 1] = (255, 0, 0, 0)
Image.fromarray(rgba, "RGBA").save(os.path.join(folder, "rgba8.png"))
lum = numpy.zeros((2, 2), numpy.uint16)
lum[1, 0] = 32768
Image.fromarray(lum, "I;16").save(os.path.join(folder, "lum16.png"))
rgb = numpy.zeros((2, 2, 3), numpy.uint8)
rgb[1, 0] = (10, 200, 30)
rgb[0, 1] = (255, 255, 255)
Image.fromarray(rgb, "RGB").save(os.path.join(folder, "rgb8.png"))
