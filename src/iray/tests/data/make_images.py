# Writes the image fixtures with PIL and, beside each, its pixels as PIL reads them back: one line per row,
# top row first, values separated by blanks. Run with a Python that has PIL: /usr/bin/python3 make_images.py
from PIL import Image

W, H = 4, 3

rgba = Image.new("RGBA", (W, H))
rgba.putdata([(x * 60, y * 100, (x * 37 + y * 91) % 256, 255 - x * 10) for y in range(H) for x in range(W)])
rgba.save("rgba8.png")

grey16 = Image.new("I;16", (W, H))
grey16.putdata([x * 16000 + y * 1000 + 7 for y in range(H) for x in range(W)])
grey16.save("grey16.png")

grey_float = Image.new("F", (W, H))
grey_float.putdata([x * 0.25 - y * 1.5 + 0.125 for y in range(H) for x in range(W)])
grey_float.save("float32.tif")

for name in ("rgba8.png", "grey16.png", "float32.tif"):
    image = Image.open(name)
    with open(name + ".txt", "w") as out:
        for y in range(H):
            row = []
            for x in range(W):
                value = image.getpixel((x, y))
                row.extend(value if isinstance(value, tuple) else (value,))
            out.write(" ".join(repr(v) for v in row) + "\n")
