#!/usr/bin/python3
"""Reads the paint editor's entries of a project container with h5py and the format's own reader.

  paint_entries.py FILE -> {entry: {"magic", "format", "version", "resolutionLog2", "materials", "channels",
                            "states"}} for each of the three entries present (only the fields that apply)"""
import json
import os
import struct
import sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'data', 'tests',
                                'codec'))
import read_codec  # noqa: E402

ENTRIES = ("paint/document.bin", "paint/default_material.bin", "editor/layersstackstate.bin")


def members(record):
    return record["members"] if record else {}


def main():
    out = {}
    with h5py.File(sys.argv[1], "r") as f:
        for name in ENTRIES:
            if name not in f:
                continue
            data = f[name][()].tobytes()
            magic, fmt, version = struct.unpack_from("<3I", data, 0)
            root = members(read_codec.read(data)["root"])
            entry = {"magic": magic, "format": fmt, "version": version}
            if "resolutionLog2" in root:
                entry["resolutionLog2"] = root["resolutionLog2"]
                stacks = root.get("stacks") or []
                entry["channels"] = [members(c)["type"] for c in members(stacks[0]).get("channels", [])] if stacks else []
            if "materials" in root:
                entry["materials"] = len(root["materials"])
            if "states" in root:
                entry["states"] = [members(s)["stackUid"] for s in root["states"]]
            out[name] = entry
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main()
