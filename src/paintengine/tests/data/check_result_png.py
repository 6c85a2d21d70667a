#!/usr/bin/python3
# Checks a PNG written by the end-to-end engine test, read with PIL: every pixel must be within `tolerance`
# (in 8-bit steps) of the expected RGBA value given on the command line.
#   check_result_png.py image.png R G B A tolerance
import sys

import numpy as np
from PIL import Image


def main():
    path = sys.argv[1]
    want = np.array([float(v) for v in sys.argv[2:6]])
    tolerance = float(sys.argv[6])
    image = np.asarray(Image.open(path).convert("RGBA"), dtype=np.float64)
    worst = np.abs(image - want[None, None, :]).max()
    if worst > tolerance:
        bad = np.argwhere(np.abs(image - want[None, None, :]).max(axis=-1) > tolerance)[0]
        print("pixel", tuple(bad), "is", image[bad[0], bad[1]], "want", want, "worst difference", worst)
        return 1
    print("ok", image.shape, "worst difference", worst)
    return 0


if __name__ == "__main__":
    sys.exit(main())
