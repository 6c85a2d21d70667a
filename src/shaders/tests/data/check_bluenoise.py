#!/usr/bin/env python3
"""Checks bluenoise1D.png with PIL: 256 x 256, 16-bit grey, every level 0..65535 used exactly once.

Usage: check_bluenoise.py <png>. Exit code 0 when all holds; the failures are printed otherwise.
"""
import sys

from PIL import Image


def main(path):
    with open(path, "rb") as f:
        header = f.read(26)
    failures = []
    # IHDR: bit depth 16, colour type 0 (grey), as stored, whatever mode PIL maps it to.
    if header[12:16] != b"IHDR" or header[24] != 16 or header[25] != 0:
        failures.append("not a 16-bit grey PNG")
    image = Image.open(path)
    if image.mode not in ("I;16", "I"):
        failures.append("mode %s" % image.mode)
    if image.size != (256, 256):
        failures.append("size %s" % (image.size,))
    counts = {}
    for value in image.getdata():
        counts[value] = counts.get(value, 0) + 1
    if sorted(counts) != list(range(65536)) or set(counts.values()) != {1}:
        failures.append("histogram is not even: %d distinct values" % len(counts))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
