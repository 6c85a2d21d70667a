#!/usr/bin/python3
"""Inspects a project container as an outside tool would, with the archive's reader.

  inspect_project.py READER_DIR inspect FILE  -> read_container.py's answer
  inspect_project.py READER_DIR offsets FILE  -> {"offsets": {dataset: byte offset of its data}}
  inspect_project.py READER_DIR extract FILE DATASET OUT  -> the dataset's bytes written to OUT, {"size": n}
"""
import json
import os
import sys

sys.path.insert(0, sys.argv[1])
os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402
import read_container  # noqa: E402


def offsets(path):
    found = {}
    with h5py.File(path, "r") as f:
        def visit(name, obj):
            if isinstance(obj, h5py.Dataset):
                found[name] = obj.id.get_offset()
        f.visititems(visit)
    return {"offsets": found}


def extract(path, dataset, out):
    with h5py.File(path, "r") as f:
        data = f[dataset][()].tobytes()
    with open(out, "wb") as target:
        target.write(data)
    return {"size": len(data)}


def main():
    command, path = sys.argv[2], sys.argv[3]
    if command == "inspect":
        out = read_container.inspect(path)
    elif command == "offsets":
        out = offsets(path)
    elif command == "extract":
        out = extract(path, sys.argv[4], sys.argv[5])
    else:
        raise SystemExit("unknown command " + command)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
