#!/usr/bin/python3
"""Prints every dataset of an HDF5 file with its size and SHA-1 as JSON, read with h5py.
Usage: preset_entries.py FILE"""
import hashlib, json, os, sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402

entries = {}


def visit(name, node):
    if isinstance(node, h5py.Dataset):
        data = bytes(node[()].tobytes()) if node.size else b""
        entries[name] = {"sha1": hashlib.sha1(data).hexdigest(), "size": len(data)}


with h5py.File(sys.argv[1], "r") as f:
    f.visititems(visit)
print(json.dumps(entries, sort_keys=True))
