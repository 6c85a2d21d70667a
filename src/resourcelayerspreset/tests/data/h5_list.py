#!/usr/bin/python3
"""Prints the names of the datasets of an HDF5 file, as a JSON array, read with h5py.
Usage: h5_list.py FILE"""
import json, os, sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402

names = []
with h5py.File(sys.argv[1], "r") as f:
    f.visititems(lambda name, item: names.append(name) if isinstance(item, h5py.Dataset) else None)
print(json.dumps(sorted(names)))
