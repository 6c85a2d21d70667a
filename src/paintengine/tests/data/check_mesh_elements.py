#!/usr/bin/env python3
"""Checks mesh elements written by the mesh-elements test against networkx connected components.

Blocks of lines: "mesh KIND V T" (KIND pos or uv), V lines "x y z u v" (positions as the integers of their
32-bit patterns, UVs as C hex floats), T lines "a b c" (vertex indices), then "elements E0 E1 ..." with the
element of every triangle. Triangles are joined when they share a vertex key: the position bit pattern for
pos, the UV pair compared as floats for uv (+0 equals -0, a NaN equals nothing). Exit status 1 with a
message on the first mismatch."""
import sys

import networkx as nx


def main(path):
    lines = [line.split() for line in open(path) if line.strip()]
    i = 0
    meshes = 0
    while i < len(lines):
        head = lines[i]
        assert head[0] == "mesh", head
        kind, v_count, t_count = head[1], int(head[2]), int(head[3])
        vertices = lines[i + 1 : i + 1 + v_count]
        triangles = [tuple(map(int, l)) for l in lines[i + 1 + v_count : i + 1 + v_count + t_count]]
        element_line = lines[i + 1 + v_count + t_count]
        assert element_line[0] == "elements"
        elements = list(map(int, element_line[1:]))
        i += 2 + v_count + t_count

        keys = []
        for v in vertices:
            if kind == "pos":
                keys.append(("p", int(v[0]), int(v[1]), int(v[2])))
            else:
                # Python floats compare like C floats: fresh NaN objects never match, +0.0 == -0.0 hashes alike.
                keys.append(("u", float.fromhex(v[3]), float.fromhex(v[4])))
        def key_node(c):
            k = keys[c]
            if kind == "uv" and (k[1] != k[1] or k[2] != k[2]):
                return ("nan", c)  # a NaN matches nothing, except the same vertex
            return ("k", k)

        g = nx.Graph()
        g.add_nodes_from(("t", t) for t in range(t_count))
        for t, corners in enumerate(triangles):
            for c in corners:
                g.add_edge(("t", t), key_node(c))
        expected = sorted(sorted(n[1] for n in comp if n[0] == "t") for comp in nx.connected_components(g))
        expected = [c for c in expected if c]
        got = {}
        for t, e in enumerate(elements):
            got.setdefault(e, []).append(t)
        got = sorted(got.values())
        if got != expected:
            print(f"mesh {meshes} ({kind}): elements {got} instead of {expected}")
            return 1
        meshes += 1
    print(f"{meshes} meshes agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
