#!/usr/bin/python3
"""Draws the preview engines' fixed pictures into previewengines/images (run from this folder).

invalid_image.png: a grey frame crossed by a red diagonal, shown for an image that cannot be read;
shader.png: a lit sphere standing for every shader resource;
emitter.png and receiver.png: the two particle pictures (a burst of dots, a bowl catching them).
"""
import math
import os

from PIL import Image, ImageDraw

SIZE = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "previewengines", "images")


def invalid_image():
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([24, 24, SIZE - 25, SIZE - 25], outline=(128, 128, 128, 255), width=12)
    d.line([40, SIZE - 41, SIZE - 41, 40], fill=(200, 40, 40, 255), width=16)
    return img


def shader():
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    px = img.load()
    r = SIZE * 0.42
    c = SIZE / 2
    light = (-0.4, -0.5, 0.77)
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = (x + 0.5 - c) / r, (y + 0.5 - c) / r
            q = dx * dx + dy * dy
            if q > 1.0:
                continue
            dz = math.sqrt(1.0 - q)
            lambert = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
            spec = lambert ** 40
            v = 0.15 + 0.75 * lambert
            px[x, y] = (int(min(255, 70 * v + 255 * spec)), int(min(255, 130 * v + 255 * spec)),
                        int(min(255, 230 * v + 255 * spec)), 255)
    return img


def emitter():
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for i in range(16):
        a = 2 * math.pi * i / 16
        for k, rad in enumerate((40, 75, 105)):
            x, y = SIZE / 2 + rad * math.cos(a), SIZE / 2 + rad * math.sin(a)
            s = 10 - 3 * k
            d.ellipse([x - s, y - s, x + s, y + s], fill=(255, 170, 40, 255 - 60 * k))
    d.ellipse([SIZE / 2 - 16, SIZE / 2 - 16, SIZE / 2 + 16, SIZE / 2 + 16], fill=(255, 230, 120, 255))
    return img


def receiver():
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.arc([30, 60, SIZE - 30, SIZE - 20], 0, 180, fill=(90, 200, 255, 255), width=14)
    for i in range(7):
        x = 60 + i * 23
        d.ellipse([x - 8, 70 + 12 * (i % 3) - 8, x + 8, 70 + 12 * (i % 3) + 8], fill=(255, 170, 40, 255))
    return img


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("invalid_image", invalid_image), ("shader", shader), ("emitter", emitter),
                       ("receiver", receiver)):
        path = os.path.join(OUT, name + ".png")
        make().save(path, optimize=True)
        # Read back by PIL itself: a picture that does not load is not kept.
        with Image.open(path) as check:
            assert check.size == (SIZE, SIZE) and check.mode == "RGBA", path
