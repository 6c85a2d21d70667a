#!/usr/bin/env python3
"""Compares an exported 2D-view image with the UV triangles of one material of an OBJ file.

uv_mask.py OBJ MATERIAL IMAGE THRESHOLD
Rasterises the material's faces in UV space ([0, 1]², v up) at the image's size with PIL, thresholds the image's
luminance (and alpha, when it has one) and prints JSON: size, mask pixels, image pixels and the pixels that
differ (what `compare -metric AE` counts).
"""
import json
import sys

from PIL import Image, ImageChops, ImageDraw


def material_uv_polygons(path, material):
    uvs, polygons, current = [], [], None
    with open(path) as obj:
        for line in obj:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "vt":
                uvs.append((float(parts[1]), float(parts[2])))
            elif parts[0] == "usemtl":
                current = parts[1]
            elif parts[0] == "f" and current == material:
                polygons.append([uvs[int(p.split("/")[1]) - 1] for p in parts[1:]])
    return polygons


def main():
    obj, material, image_path, threshold = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    image = Image.open(image_path)
    width, height = image.size
    mask = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(mask)
    for polygon in material_uv_polygons(obj, material):
        draw.polygon([(u * width, (1.0 - v) * height) for u, v in polygon], fill=255)
    rgba = image.convert("RGBA")
    luminance = rgba.convert("L").point(lambda x: 255 if x > threshold else 0)
    alpha = rgba.getchannel("A").point(lambda x: 255 if x > threshold else 0)
    drawn = ImageChops.multiply(luminance, alpha)
    difference = ImageChops.difference(mask, drawn)
    count = lambda im: im.size[0] * im.size[1] - im.histogram()[0]
    print(json.dumps({"width": width, "height": height, "mask": count(mask), "drawn": count(drawn),
                      "differ": count(difference)}))


if __name__ == "__main__":
    main()
