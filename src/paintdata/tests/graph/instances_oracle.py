"""Reference analysis of instance-layer dependencies, written from the layer structure alone.

Reads a JSON list of documents on stdin. A document is a list of layer lists; a layer is
{"uid": int, "kind": "instance" | "group" | "color", "model": int, "children": [layers]}.
Writes, per document: the signature, the dependency edges between instances, the strongly
connected components (networkx), and per instance its status and the length of a shortest
cycle through it.
"""

import json
import sys

import networkx as nx

MASK = (1 << 64) - 1
M = 0xC6A4A7935BD1E995


def mix(h, k):
    k = (k * M) & MASK
    k ^= k >> 47
    k = (k * M) & MASK
    h ^= k
    h = (h * M) & MASK
    return (h + 0xE6546B64) & MASK


def walk(layers):
    for layer in layers:
        yield layer
        if layer["kind"] == "group":
            yield from walk(layer["children"])


def instances_under(layer):
    """Instance uids in the layer's subtree, the layer included, in walk order."""
    return [l["uid"] for l in walk([layer]) if l["kind"] == "instance"]


def analyse(document):
    order = [layer for stack in document for layer in walk(stack)]
    h = 0
    has_instance = False
    for layer in order:
        h = mix(h, layer["uid"])
        if layer["kind"] == "instance":
            has_instance = True
            h = mix(h, layer["model"])
    by_uid = {layer["uid"]: layer for layer in order}
    instances = [layer for layer in order if layer["kind"] == "instance"]

    graph = nx.DiGraph()
    graph.add_nodes_from(i["uid"] for i in instances)
    for i in instances:
        source = by_uid.get(i["model"])
        if source is not None:
            for j in instances_under(source):
                graph.add_edge(i["uid"], j)

    group_of = {}
    for component in nx.strongly_connected_components(graph):
        nodes = sorted(component)
        cyclic = len(nodes) > 1 or graph.has_edge(nodes[0], nodes[0])
        for n in nodes:
            group_of[n] = nodes[0] if cyclic else -1

    result = []
    for i in instances:
        uid = i["uid"]
        cycle_length = 0
        if group_of[uid] != -1:
            if graph.has_edge(uid, uid):
                cycle_length = 1
            else:
                cycle_length = 1 + min(
                    nx.shortest_path_length(graph, w, uid)
                    for w in graph.successors(uid)
                    if nx.has_path(graph, w, uid)
                )
        if group_of[uid] != -1:
            status = 1
        elif i["model"] in by_uid:
            status = 0
        else:
            status = 2
        result.append(
            {
                "uid": uid,
                "status": status,
                "group": group_of[uid],
                "cycleLength": cycle_length,
                "inside": instances_under(by_uid[i["model"]]) if i["model"] in by_uid else [],
            }
        )
    return {
        "signature": str(h if has_instance else 0),
        "edges": [[a, b] for a, b in graph.edges()],
        "instances": result,
    }


def main():
    documents = json.load(sys.stdin)
    json.dump([analyse(d) for d in documents], sys.stdout)


if __name__ == "__main__":
    main()
