#!/usr/bin/env python3
"""Writes quad.fbx beside this script: the unit square in the z = 0 plane facing +z, whose positions are its
UVs, with one material "quad". The material sampler renders texture sets on it.

The mesh is written as OBJ, converted with `assimp export` and checked with `assimp info`.
Run from this folder: python3 make_quad.py (needs assimp on the PATH).
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sampler")

OBJ = """mtllib none.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
vn 0 0 1
vn 0 0 1
vn 0 0 1
usemtl quad
f 1/1/1 2/2/2 3/3/3
f 1/1/1 3/3/3 4/4/4
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    target = os.path.join(OUT, "quad.fbx")
    with tempfile.TemporaryDirectory() as tmp:
        obj = os.path.join(tmp, "quad.obj")
        with open(obj, "w") as f:
            f.write(OBJ)
        subprocess.run(["assimp", "export", obj, target, "-ffbxa"], check=True, stdout=subprocess.DEVNULL)
    # Assimp's FBX writer lists a vertex-colour layer it never writes; readers then log an error.
    with open(target) as f:
        text = f.read()
    block = '\t\t\tLayerElement:  {\n\t\t\t\tType: "LayerElementColor"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n'
    with open(target, "w") as f:
        f.write(text.replace(block, ""))
    info = subprocess.run(["assimp", "info", target], check=True, capture_output=True, text=True)
    if "ERROR" in info.stdout + info.stderr:
        raise SystemExit("assimp cannot read " + target + " cleanly")


if __name__ == "__main__":
    main()
