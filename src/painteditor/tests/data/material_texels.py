#!/usr/bin/python3
"""Texels of channel textures as the material picker reads them back, written with numpy, and the values an
outside reading gives them.

Prints JSON: a list of {"name", "format" (GL internal format), "components", "srgb", "rowBytes", "column",
"row", "type" (GL component type), "pixels" (hex of a 3 x 2 image, rows end to end, row 0 first), "valid", "color" [r, g, b] (linear,
alpha divided out; three components are opaque), "display" [r, g, b, a]}. The picked texel is (column, row);
every other texel holds other values, so a wrong offset shows.
"""
import json

import numpy as np

GL_RGBA8, GL_SRGB8_ALPHA8, GL_R16, GL_RGBA16F, GL_RG8 = 0x8058, 0x8C43, 0x822A, 0x881A, 0x822B
GL_RGB8 = 0x8051  # not a format the textures use: decoded through its component layout


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def image(dtype, components, texel, column, row, filler):
    pixels = np.array([filler] * (3 * 2 * components), dtype=dtype).reshape(2, 3, components)
    pixels[row, column] = texel
    return pixels.astype(pixels.dtype.newbyteorder("<")).tobytes()


def expected(values, components, srgb):
    """values: the components as floats."""
    if components == 1:
        color, alpha = [values[0]] * 3, 1.0
    elif components == 3:
        color, alpha = list(values[:3]), 1.0
    else:
        alpha = values[-1]
        if alpha == 0:
            color = [0.0, 0.0, 0.0]
        elif components == 2:
            color = [values[0] / alpha] * 3
        else:
            color = [v / alpha for v in values[:3]]
    if srgb:
        color = [srgb_to_linear(c) for c in color]
    display = color + [1.0] if components == 4 else [color[0], 1.0, 1.0, 1.0]
    return alpha >= 0.0001, color, display


cases = []


def case(name, fmt, dtype, components, texel, scale, srgb=False, column=1, row=1, filler=7):
    size = np.dtype(dtype).itemsize
    gl_type = {np.uint8: 0x1401, np.uint16: 0x1403, np.float16: 0x140B}[dtype]
    values = [float(np.array(t, dtype=dtype)) * scale for t in texel]
    valid, color, display = expected(values, components, srgb)
    cases.append({
        "name": name, "format": fmt, "components": components, "srgb": srgb, "rowBytes": 3 * components * size,
        "column": column, "row": row, "type": gl_type, "pixels": image(dtype, components, texel, column, row, filler).hex(),
        "valid": valid, "color": color, "display": display,
    })


byte, short = 1 / 255, 1 / 65535
case("rgba8", GL_RGBA8, np.uint8, 4, [128, 64, 255, 128], byte)
case("rgba8 transparent", GL_RGBA8, np.uint8, 4, [200, 100, 50, 0], byte)
case("srgb8 white", GL_SRGB8_ALPHA8, np.uint8, 4, [255, 255, 255, 255], byte, srgb=True)
case("srgb8 white transparent", GL_SRGB8_ALPHA8, np.uint8, 4, [255, 255, 255, 0], byte, srgb=True)
case("srgb8 half covered", GL_SRGB8_ALPHA8, np.uint8, 4, [100, 50, 25, 128], byte, srgb=True)
case("r16", GL_R16, np.uint16, 1, [19661], short, column=2, row=0)
case("rgba16f", GL_RGBA16F, np.float16, 4, [0.5, 0.25, 2.0, 0.5], 1.0, column=0)
case("rgba16f barely covered", GL_RGBA16F, np.float16, 4, [0.5, 0.25, 2.0, 0.00005], 1.0)
case("rg8", GL_RG8, np.uint8, 2, [64, 128], byte)
case("rgb8 opaque", GL_RGB8, np.uint8, 3, [51, 102, 204], byte)
print(json.dumps(cases))
