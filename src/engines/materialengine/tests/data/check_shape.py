#!/usr/bin/env python3
"""check_shape.py PNG HARDNESS: recomputes the shape node from FORMAT.md with numpy and compares it with the
red channel of the PNG, read by PIL. Prints the largest difference in 8-bit steps; exits 1 above one step."""
import sys

import numpy as np
from PIL import Image

image = np.asarray(Image.open(sys.argv[1]).convert("RGBA"), dtype=np.float64)
hardness = min(1.0, max(0.0, float(sys.argv[2])))
height, width = image.shape[:2]
u = (np.arange(width) + 0.5) / width
v = (np.arange(height) + 0.5) / height
uu, vv = np.meshgrid(u, v)
r = 2.0 * np.sqrt((uu - 0.5) ** 2 + (vv - 0.5) ** 2)
with np.errstate(divide="ignore", invalid="ignore"):
    ramp = (1.0 - r) / (1.0 - hardness)
s = np.where(r <= hardness, 1.0, np.where(r >= 1.0, 0.0, ramp))
difference = np.abs(image[:, :, 0] / 255.0 - s).max() * 255.0
print("%.3f" % difference)
sys.exit(0 if difference <= 1.0 + 1e-6 and (image[:, :, 3] == 255).all() else 1)
