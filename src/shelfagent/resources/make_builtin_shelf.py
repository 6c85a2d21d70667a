#!/usr/bin/python3
"""Writes the built-in shelf "quarvex" beside this script: small alphas, textures, a material and an
environment drawn with PIL, and the sample procedural package. Run with /usr/bin/python3 (PIL) from anywhere:

  make_builtin_shelf.py
"""
import math
import pathlib
import shutil

from PIL import Image, ImageDraw

here = pathlib.Path(__file__).resolve().parent
shelf = here / "shelf" / "quarvex"
source = here.parent.parent / "painteditor" / "resources" / "shape.tvar"


def save(relative, image):
    path = shelf / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    image.save(path, optimize=True)


def disc(size, hardness):
    image = Image.new("L", (size, size), 0)
    centre = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - centre, y - centre) / (size / 2)
            v = 1.0 if d <= hardness else max(0.0, (1.0 - d) / (1.0 - hardness))
            image.putpixel((x, y), int(round(255 * v)))
    return image


def stripes(size, colours, width):
    image = Image.new("RGB", (size, size))
    draw = ImageDraw.Draw(image)
    for i in range(0, size, width):
        draw.rectangle([i, 0, i + width - 1, size - 1], fill=colours[(i // width) % len(colours)])
    return image


def panels(size):
    image = Image.new("RGB", (size, size), (96, 98, 104))
    draw = ImageDraw.Draw(image)
    for i in range(0, size, size // 4):
        draw.line([i, 0, i, size], fill=(60, 62, 66))
        draw.line([0, i, size, i], fill=(60, 62, 66))
    return image


def sky(width, height):
    image = Image.new("RGB", (width, height))
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip((90, 150, 230), (235, 225, 205)))
        for x in range(width):
            image.putpixel((x, y), colour)
    return image


if shelf.exists():
    shutil.rmtree(shelf)
save("alphas/soft-disc.png", disc(32, 0.2))
save("alphas/hard-disc.png", disc(32, 0.9))
save("textures/Hard Surface/panels.png", panels(32))
save("textures/Hard Surface/stripes.png", stripes(32, [(200, 160, 40), (30, 30, 30)], 4))
save("materials/rust.png", stripes(32, [(120, 60, 30), (150, 80, 40), (100, 50, 25)], 3))
save("environments/sky.png", sky(64, 32))
(shelf / "procedurals").mkdir(parents=True, exist_ok=True)
shutil.copyfile(source, shelf / "procedurals" / "shape.tvar")
