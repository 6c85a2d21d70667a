"""Reference answers for reference checks on a dependency graph, with networkx.

Reads a JSON list of graphs on stdin; a graph is {"nodes": [[uid, scope], ...], "edges": [[from, to], ...]}
(an edge from -> to: from reads the result of to). Answers, per graph, the matrix allowed[i][j] over the
listed nodes: whether node i may read node j without closing a cycle, both in the same scope.
"""

import json
import sys

import networkx as nx


def allowed(graph_description):
    graph = nx.MultiDiGraph()
    scope = {}
    for uid, s in graph_description["nodes"]:
        graph.add_node(uid)
        scope[uid] = s
    graph.add_edges_from((a, b) for a, b in graph_description["edges"])
    uids = [uid for uid, _ in graph_description["nodes"]]
    reachable = {uid: nx.descendants(graph, uid) | {uid} for uid in uids}
    return [[scope[a] == scope[b] and a not in reachable[b] for b in uids] for a in uids]


def main():
    json.dump([allowed(g) for g in json.load(sys.stdin)], sys.stdout)


if __name__ == "__main__":
    main()
