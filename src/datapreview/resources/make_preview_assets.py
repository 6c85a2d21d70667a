#!/usr/bin/env python3
"""Writes the preview meshes and maps kept beside this script.

The meshes are written as OBJ, then converted with `assimp export` and checked with `assimp info`:
  preview_sphere.fbx             a UV sphere of radius 1 (the material thumbnails' and editor preview's mesh)
  plane_stroke_preview.fbx       a unit square in the z = 0 plane facing +z, UVs over the unit square
  plane_stroke_preview_normal.png  the plane's flat tangent-space normal map (128, 128, 255)

Run from this folder: python3 make_preview_assets.py (needs assimp on the PATH).
"""
import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "datapreview")


def write_obj(path, positions, uvs, normals, faces):
    with open(path, "w") as f:
        f.write("mtllib none.mtl\n")
        for p in positions:
            f.write("v %.6f %.6f %.6f\n" % p)
        for t in uvs:
            f.write("vt %.6f %.6f\n" % t)
        for n in normals:
            f.write("vn %.6f %.6f %.6f\n" % n)
        f.write("usemtl preview\n")
        for face in faces:
            f.write("f " + " ".join("%d/%d/%d" % (i + 1, i + 1, i + 1) for i in face) + "\n")


def sphere(rings=24, segments=48):
    positions, uvs, normals, faces = [], [], [], []
    for r in range(rings + 1):
        v = r / rings
        theta = v * math.pi
        for s in range(segments + 1):
            u = s / segments
            phi = u * 2.0 * math.pi
            n = (math.sin(theta) * math.cos(phi), math.cos(theta), -math.sin(theta) * math.sin(phi))
            positions.append(n)
            normals.append(n)
            uvs.append((u, 1.0 - v))
    row = segments + 1
    for r in range(rings):
        for s in range(segments):
            a, b = r * row + s, r * row + s + 1
            c, d = a + row, b + row
            if r != 0:
                faces.append((a, c, b))
            if r != rings - 1:
                faces.append((b, c, d))
    return positions, uvs, normals, faces


def plane():
    positions = [(-0.5, -0.5, 0.0), (0.5, -0.5, 0.0), (0.5, 0.5, 0.0), (-0.5, 0.5, 0.0)]
    uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    normals = [(0.0, 0.0, 1.0)] * 4
    return positions, uvs, normals, [(0, 1, 2), (0, 2, 3)]


def write_png(path, width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def export(mesh, name):
    with tempfile.TemporaryDirectory() as tmp:
        obj = os.path.join(tmp, name + ".obj")
        write_obj(obj, *mesh)
        target = os.path.join(OUT, name + ".fbx")
        subprocess.run(["assimp", "export", obj, target, "-ffbxa"], check=True, stdout=subprocess.DEVNULL)
        strip_missing_colour_layer(target)
        info = subprocess.run(["assimp", "info", target], check=True, capture_output=True, text=True)
        if "ERROR" in info.stdout + info.stderr:
            raise SystemExit("assimp cannot read " + target + " cleanly")


def strip_missing_colour_layer(path):
    """Assimp's FBX writer lists a vertex-colour layer it never writes; readers then log an error."""
    with open(path) as f:
        text = f.read()
    block = '\t\t\tLayerElement:  {\n\t\t\t\tType: "LayerElementColor"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n'
    with open(path, "w") as f:
        f.write(text.replace(block, ""))


def main():
    os.makedirs(OUT, exist_ok=True)
    export(sphere(), "preview_sphere")
    export(plane(), "plane_stroke_preview")
    write_png(os.path.join(OUT, "plane_stroke_preview_normal.png"), 16, 16, (128, 128, 255))


if __name__ == "__main__":
    main()
