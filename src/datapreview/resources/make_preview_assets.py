#!/usr/bin/env python3
"""Writes the preview meshes and maps kept beside this script.

The meshes are written as OBJ, then converted with `assimp export` and checked with `assimp info`:
  preview_sphere.fbx             a UV sphere of radius 1 (the material thumbnails' and editor preview's mesh)
  plane_stroke_preview.fbx       a unit square in the z = 0 plane facing +z, UVs over the unit square
  plane_stroke_preview_normal.png  the plane's flat tangent-space normal map (128, 128, 255)
  sphere_rounded_preview.fbx     a smooth UV sphere of radius 1 (material previews, rounded shape)
  sphere_edges_preview.fbx       a faceted sphere of radius 1, one normal per face (material previews, edged shape)
  sphere_<shape>_preview_<map>.png  their mesh maps over UV space, computed for the unit sphere: ambient
                                 occlusion, curvature, position, thickness, world-space normal, tangent-space normal
  glazed_patio_1k.exr            a small latitude-longitude sky (warm sun, blue sky, grey ground), half float
  mask_map.exr                   a flat, even grey environment for mask previews, half float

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


def sphere(rings=24, segments=48, faceted=False):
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
    if faceted:
        return facet(positions, uvs, faces)
    return positions, uvs, normals, faces


def facet(positions, uvs, faces):
    """Splits the vertices so each triangle carries its own flat normal: the edges show in the shading."""
    out_p, out_t, out_n, out_f = [], [], [], []
    for face in faces:
        a, b, c = (positions[i] for i in face)
        e1 = [b[k] - a[k] for k in range(3)]
        e2 = [c[k] - a[k] for k in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        n = tuple(x / length for x in n)
        base = len(out_p)
        for i in face:
            out_p.append(positions[i])
            out_t.append(uvs[i])
            out_n.append(n)
        out_f.append((base, base + 1, base + 2))
    return out_p, out_t, out_n, out_f


def plane():
    positions = [(-0.5, -0.5, 0.0), (0.5, -0.5, 0.0), (0.5, 0.5, 0.0), (-0.5, 0.5, 0.0)]
    uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    normals = [(0.0, 0.0, 1.0)] * 4
    return positions, uvs, normals, [(0, 1, 2), (0, 2, 3)]


def write_png(path, width, height, rgb):
    write_png_rows(path, width, height, lambda x, y: rgb)


def write_png_rows(path, width, height, pixel):
    """An 8-bit RGB PNG; pixel(x, y) gives the colour with y = 0 the top row."""
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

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


def sphere_point(x, y, size):
    """The unit-sphere point at a texel centre, with the sphere's UVs (u around, v = 1 at the top pole)."""
    u = (x + 0.5) / size
    v = 1.0 - (y + 0.5) / size  # PNG rows go down, v goes up
    theta = (1.0 - v) * math.pi
    phi = u * 2.0 * math.pi
    return (math.sin(theta) * math.cos(phi), math.cos(theta), -math.sin(theta) * math.sin(phi))


def to_byte(value):
    return max(0, min(255, int(round(value * 255.0))))


def write_mesh_maps(stem, size=128):
    # A lone convex sphere: nothing occludes it, its curvature is the same everywhere (a little convex of the
    # neutral 0.5), and a ray inward crosses the full diameter. Positions span [-1, 1] mapped to [0, 1].
    constant = {
        "ambientocclusion": (255, 255, 255),
        "curvature": (160, 160, 160),
        "thickness": (255, 255, 255),
        "normal": (128, 128, 255),
    }
    for name, rgb in constant.items():
        write_png(os.path.join(OUT, "%s_%s.png" % (stem, name)), size, size, rgb)
    encode = lambda p: tuple(to_byte(c * 0.5 + 0.5) for c in p)
    for name in ("position", "worldspacenormal"):
        write_png_rows(os.path.join(OUT, "%s_%s.png" % (stem, name)), size, size,
                       lambda x, y: encode(sphere_point(x, y, size)))


def half_bytes(values):
    return struct.pack("<%de" % len(values), *values)


def write_exr(path, width, height, radiance):
    """An uncompressed scanline OpenEXR file with half-float B, G, R channels; radiance(x, y) -> (r, g, b)."""
    def attribute(name, kind, data):
        return name.encode() + b"\0" + kind.encode() + b"\0" + struct.pack("<i", len(data)) + data

    channels = b"".join(c + b"\0" + struct.pack("<iB3xii", 1, 0, 1, 1) for c in (b"B", b"G", b"R")) + b"\0"
    window = struct.pack("<iiii", 0, 0, width - 1, height - 1)
    header = struct.pack("<ii", 20000630, 2)
    header += attribute("channels", "chlist", channels)
    header += attribute("compression", "compression", b"\0")
    header += attribute("dataWindow", "box2i", window)
    header += attribute("displayWindow", "box2i", window)
    header += attribute("lineOrder", "lineOrder", b"\0")
    header += attribute("pixelAspectRatio", "float", struct.pack("<f", 1.0))
    header += attribute("screenWindowCenter", "v2f", struct.pack("<ff", 0.0, 0.0))
    header += attribute("screenWindowWidth", "float", struct.pack("<f", 1.0))
    header += b"\0"
    lines = []
    for y in range(height):
        row = [radiance(x, y) for x in range(width)]
        data = b"".join(half_bytes([p[c] for p in row]) for c in (2, 1, 0))
        lines.append(struct.pack("<ii", y, len(data)) + data)
    offset = len(header) + 8 * height
    table = b""
    for line in lines:
        table += struct.pack("<Q", offset)
        offset += len(line)
    with open(path, "wb") as f:
        f.write(header + table + b"".join(lines))


def patio(width, height):
    sun = (math.cos(0.8) * 0.7, 0.7, math.sin(0.8) * 0.7)
    sun_length = math.sqrt(sum(c * c for c in sun))
    sun = tuple(c / sun_length for c in sun)

    def radiance(x, y):
        theta = (y + 0.5) / height * math.pi
        phi = (x + 0.5) / width * 2.0 * math.pi
        d = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
        if d[1] >= 0.0:
            t = d[1]
            base = (0.9 - 0.5 * t, 1.0 - 0.3 * t, 1.2)
        else:
            base = (0.35, 0.32, 0.3)
        glow = max(0.0, sum(a * b for a, b in zip(d, sun))) ** 64
        return tuple(b + g for b, g in zip(base, (30.0 * glow, 27.0 * glow, 22.0 * glow)))

    return radiance


def main():
    os.makedirs(OUT, exist_ok=True)
    export(sphere(), "preview_sphere")
    export(plane(), "plane_stroke_preview")
    write_png(os.path.join(OUT, "plane_stroke_preview_normal.png"), 16, 16, (128, 128, 255))
    export(sphere(24, 48), "sphere_rounded_preview")
    export(sphere(12, 24, faceted=True), "sphere_edges_preview")
    for stem in ("sphere_rounded_preview", "sphere_edges_preview"):
        write_mesh_maps(stem)
    write_exr(os.path.join(OUT, "glazed_patio_1k.exr"), 256, 128, patio(256, 128))
    write_exr(os.path.join(OUT, "mask_map.exr"), 32, 16, lambda x, y: (0.5, 0.5, 0.5))


if __name__ == "__main__":
    main()
