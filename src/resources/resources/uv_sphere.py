#!/usr/bin/python3
"""Writes half-sphere.obj: in spite of its name a whole UV sphere of radius 1 about the origin (the material
picker's preview), 32 segments around y by 20 bands from pole to pole, with normals and texture coordinates.
The seam column is doubled (u = 0 and u = 1) and each pole has one corner per segment, so no face stretches
its texture; the bands next to the poles are triangle fans, the others quads in two triangles.

  uv_sphere.py FILE
"""
import math
import sys

SEGMENTS, BANDS = 32, 20


def main(path):
    index = {}
    vertices = []

    def vertex(ring, column):
        pole = ring in (0, BANDS)
        key = (ring, column)
        if key not in index:
            theta = math.pi * ring / BANDS
            phi = 2 * math.pi * column / SEGMENTS
            position = (0.0, math.cos(theta), 0.0) if pole else (
                math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            u = (column + 0.5) / SEGMENTS if pole else column / SEGMENTS
            vertices.append((position, (u, 1 - ring / BANDS)))
            index[key] = len(vertices)
        return index[key]

    faces = []
    for ring in range(BANDS):
        for column in range(SEGMENTS):
            a, b = vertex(ring, column), vertex(ring, column + 1)
            c, d = vertex(ring + 1, column + 1), vertex(ring + 1, column)
            if ring == 0:
                faces.append((a, c, d))
            elif ring == BANDS - 1:
                faces.append((a, b, d))
            else:
                faces += [(a, c, d), (a, b, c)]
    # The poles' corners past the last segment are never used: drop them by numbering only what faces use.
    used = sorted({k for face in faces for k in face})
    renumber = {old: new + 1 for new, old in enumerate(used)}
    lines = ["# unit UV sphere about the origin, %d segments x %d bands; written by uv_sphere.py" % (SEGMENTS, BANDS),
             "o half-sphere"]
    lines += ["v %.6f %.6f %.6f" % vertices[k - 1][0] for k in used]
    lines += ["vt %.6f %.6f" % vertices[k - 1][1] for k in used]
    lines += ["vn %.6f %.6f %.6f" % vertices[k - 1][0] for k in used]
    lines += ["f " + " ".join("%d/%d/%d" % ((renumber[k],) * 3) for k in face) for face in faces]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
