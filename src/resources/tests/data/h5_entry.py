#!/usr/bin/python3
"""Prints the SHA-1 and size of one dataset of an HDF5 file as JSON, read with h5py.
Usage: h5_entry.py FILE DATASET"""
import hashlib, json, os, sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402

with h5py.File(sys.argv[1], "r") as f:
    data = bytes(f[sys.argv[2]][()].tobytes())
print(json.dumps({"sha1": hashlib.sha1(data).hexdigest(), "size": len(data)}))
