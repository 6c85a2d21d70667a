#!/usr/bin/python3
"""Prints the width and height of an image file as PIL decodes it."""
import sys
from PIL import Image

with Image.open(sys.argv[1]) as image:
    image.load()
    print(image.width, image.height)
