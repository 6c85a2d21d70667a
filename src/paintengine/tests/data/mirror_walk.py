#!/usr/bin/env python3
"""The mirrors an engine keeps for a saved document, walked from the file alone: every object reached from the
root through the members the mirror tree follows gets one mirror, of the class its document class maps to (the
hollow mirror when none). Reads the file with the independent reader of the binary format and prints one
"uid class" line per mirror, sorted by uid. Usage: mirror_walk.py FILE"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'data', 'tests', 'codec'))
import read_codec  # noqa: E402

# The owned members each mirror class keeps in step: lists, maps and slots alike.
FOLLOWED = {
    'DataDocument': ['materials'],
    'DataMaterial': ['normalMapBitmap', 'stacks'],
    'DataMaterialStack': ['channels', 'stack', 'selections'],
    'DataStackLayers': ['items'],
    'DataStackActions': ['items'],
    'DataSelectionNode': ['actions', 'children'],
    'DataLayerGroup': ['subStack'],
}
MIRROR = {
    'DataDocument': 'EngineDocument',
    'DataMaterial': 'EngineMaterial',
    'DataMaterialStack': 'EngineMaterialStack',
    'DataChannel': 'EngineChannel',
    'DataStackLayers': 'EngineStackLayers',
    'DataStackActions': 'EngineStackActions',
    'DataSelectionNode': 'EngineSelectionNode',
    'DataLayerGroup': 'EngineLayerGroup',
    'DataBitmap': 'EngineBitmap',
    'DataLayerColor': 'TestLayer',  # the test's layer kind
}


def walk(body, out):
    if body is None:
        return
    cls = body['class']
    members = body['members']
    out.append((members['uid'], MIRROR.get(cls, 'EngineObjectHollow')))
    for name in FOLLOWED.get(cls, []):
        value = members.get(name)
        for child in (value if isinstance(value, list) else [value]):
            walk(child, out)


def main():
    with open(sys.argv[1], 'rb') as f:
        tree = read_codec.read(f.read())
    out = []
    walk(tree['root'], out)
    for uid, cls in sorted(out):
        print(uid, cls)


if __name__ == '__main__':
    main()
