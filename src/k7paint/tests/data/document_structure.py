#!/usr/bin/env python3
"""Compares the answer of "/run.json" to JSON.stringify(qvx.mapexport.documentStructure()) with the tree
expected of a project made from the cube fixture.

The answer is the JSON text of a string that holds the tree's JSON. The texture sets are compared by name, in
the order the editor made them in (the mesh's material uids decide it). Layer uids are checked to be distinct
unsigned 32-bit integers, and the selection of texture sets, stacks and layers to name at most one of each, the
stack and the layer inside the selected texture set (the Layers panel shows the edited layer selected); their
values are the editor's to choose. Prints the difference and exits with 1.
"""
import json
import sys


def layer(name):
    return {"name": name, "uid": None, "selected": False, "maskSelected": False, "hasMask": False,
            "enabled": True}


def texture_set(name):
    return {"name": name, "selected": None, "stacks": [
        {"name": "", "selected": None, "channels": ["basecolor", "height", "roughness", "metallic", "normal"],
         "layers": [layer("Layer 1")]}]}


EXPECTED = {"materials": [texture_set("Front"), texture_set("Side")]}


def fail(message):
    print(message)
    sys.exit(1)


def strip_layers(layers, uids, selected_layers):
    for item in layers:
        if not isinstance(item.get("selected"), bool):
            fail("layer %r has the selection %r" % (item.get("name"), item.get("selected")))
        selected_layers.append(item.get("name"))
        if not item["selected"]:
            selected_layers.pop()
        item["selected"] = False
        uid = item.get("uid")
        if not isinstance(uid, int) or isinstance(uid, bool) or not 0 <= uid < 2 ** 32 or uid in uids:
            fail("layer %r has the uid %r" % (item.get("name"), uid))
        uids.add(uid)
        item["uid"] = None
        strip_layers(item.get("layers", []), uids, selected_layers)


def normalised(tree):
    uids = set()
    selected_sets = 0
    for material in tree.get("materials", []):
        selected = material.get("selected")
        if not isinstance(selected, bool):
            fail("texture set %r has the selection %r" % (material.get("name"), selected))
        selected_sets += selected
        stacks = material.get("stacks", [])
        selected_stacks = [stack for stack in stacks if stack.get("selected") is True]
        if len(selected_stacks) > (1 if selected else 0):
            fail("texture set %r has %d selected stacks" % (material.get("name"), len(selected_stacks)))
        material["selected"] = None
        selected_layers = []
        for stack in stacks:
            stack["selected"] = None
            strip_layers(stack.get("layers", []), uids, selected_layers)
        if len(selected_layers) > (1 if selected else 0):
            fail("texture set %r has the selected layers %r" % (material.get("name"), selected_layers))
    if selected_sets > 1:
        fail("%d texture sets are selected" % selected_sets)
    tree.get("materials", []).sort(key=lambda material: str(material.get("name")))
    return tree


def main():
    answer = sys.stdin.read()
    try:
        text = json.loads(answer)
        tree = json.loads(text) if isinstance(text, str) else None
    except ValueError as error:
        fail("not JSON (%s): %r" % (error, answer))
    if not isinstance(tree, dict):
        fail("no tree: %r" % answer)
    tree = normalised(tree)
    if tree != EXPECTED:
        fail("expected %s\ngot      %s" % (json.dumps(EXPECTED, sort_keys=True), json.dumps(tree, sort_keys=True)))


if __name__ == "__main__":
    main()
