#!/usr/bin/env python3
"""Checks render-graph orderings written by the ordering test against networkx.

Each graph is three lines: "graph N reader:read ...", "down SEEDS... ORDER..." (seeds are the first two
numbers) and "up REQUESTED... ORDER..." (likewise). Exit status 1 with a message on the first mismatch."""
import sys

import networkx as nx


def check_order(name, order, expected_nodes, edges_before):
    if len(order) != len(set(order)):
        return f"{name}: a node appears twice: {order}"
    if set(order) != expected_nodes:
        return f"{name}: nodes {sorted(set(order))} instead of {sorted(expected_nodes)}"
    position = {n: i for i, n in enumerate(order)}
    for first, second in edges_before:
        if first in position and second in position and position[first] > position[second]:
            return f"{name}: {first} should come before {second} in {order}"
    return None


def main(path):
    lines = [line.split() for line in open(path) if line.strip()]
    failures = 0
    for i in range(0, len(lines), 3):
        graph_line, down_line, up_line = lines[i : i + 3]
        # Edge read -> reader: the direction in which changes travel.
        g = nx.MultiDiGraph()
        g.add_nodes_from(range(int(graph_line[1])))
        for edge in graph_line[2:]:
            reader, read = map(int, edge.split(":"))
            g.add_edge(read, reader)
        assert nx.is_directed_acyclic_graph(g)

        seeds = list(map(int, down_line[1:3]))
        reach = set(seeds).union(*(nx.descendants(g, s) for s in seeds))
        # Consumers first: every reader before what it reads.
        error = check_order("down", list(map(int, down_line[3:])), reach, [(b, a) for a, b in g.edges()])

        requested = list(map(int, up_line[1:3]))
        needed = set(requested).union(*(nx.ancestors(g, r) for r in requested))
        # Inputs first: every read node before its reader.
        error = error or check_order("up", list(map(int, up_line[3:])), needed, list(g.edges()))
        if error:
            print(f"graph {i // 3}: {error}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
