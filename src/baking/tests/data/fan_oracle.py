#!/usr/bin/python3
"""Checks the vertex splits of the half-edge build against networkx.

Each case holds a mesh's faces and positions and the positions of the vertices the build appended. Around
every vertex, the faces that hold it are linked when they share an edge through it; each connected part is a
fan. A vertex with k fans must have exactly k - 1 appended copies (found by position), every other none.
"""
import json
import sys

import networkx as nx
import numpy as np


def fans(faces, vertex):
    around = [i for i, f in enumerate(faces) if vertex in f]
    graph = nx.Graph()
    graph.add_nodes_from(around)
    for a in around:
        for b in around:
            if a < b and len((set(faces[a]) & set(faces[b])) - {vertex}) > 0:
                graph.add_edge(a, b)
    return nx.number_connected_components(graph)


def main(path):
    cases = json.load(open(path))
    mismatches = 0
    for case in cases:
        faces = [tuple(f) for f in case['faces']]
        positions = np.array(case['positions'], dtype=np.float64)
        copies = np.zeros(len(positions), dtype=int)
        for p in case['appended']:
            match = np.where(np.all(np.abs(positions - np.array(p)) < 1e-7, axis=1))[0]
            if len(match) != 1:
                print(f"{case['name']}: appended vertex {p} matches {len(match)} vertices")
                mismatches += 1
                continue
            copies[match[0]] += 1
        for v in range(len(positions)):
            expected = max(fans(faces, v) - 1, 0)
            if copies[v] != expected:
                print(f"{case['name']}: vertex {v} has {copies[v]} copies, networkx counts {expected + 1} fans")
                mismatches += 1
    print(f"{len(cases)} cases, {mismatches} mismatches")
    return 0 if mismatches == 0 else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
