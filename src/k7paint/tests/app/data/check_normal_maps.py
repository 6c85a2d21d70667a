#!/usr/bin/python3
"""Checks exported normal maps with numpy and PIL: every texel must decode (2 v - 1) to a normal.

usage: check_normal_maps.py IMAGE...

A texel is no normal when its decoded vector is shorter than 0.5 or does not point out of the surface
(z <= 0): (0, 0, 0) decodes to (-1, -1, -1). Prints one JSON line per image (its size, the bad texels'
count and the box around them); exits 0 when every image is clean, 1 when one is not, 2 on bad input.
"""
import json
import sys

import numpy
from PIL import Image


def check(path):
    image = Image.open(path)
    rgb = numpy.asarray(image.convert("RGB"), dtype=numpy.float64) / 255.0
    vectors = 2.0 * rgb - 1.0
    bad = (numpy.linalg.norm(vectors, axis=2) < 0.5) | (vectors[..., 2] <= 0.0)
    report = {"image": path, "mode": image.mode, "width": image.width, "height": image.height,
              "bad": int(bad.sum()), "zero": int((rgb.sum(axis=2) == 0).sum())}
    if bad.any():
        rows, columns = numpy.nonzero(bad)
        report["box"] = [int(columns.min()), int(rows.min()), int(columns.max()), int(rows.max())]
    return report


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    clean = True
    for path in sys.argv[1:]:
        try:
            report = check(path)
        except (OSError, ValueError) as error:
            print(json.dumps({"image": path, "error": str(error)}))
            return 2
        clean = clean and report["bad"] == 0
        print(json.dumps(report))
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main())
