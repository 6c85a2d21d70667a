#!/usr/bin/python3
"""Reads the texture sets' settings from a saved project with h5py and the format's own reader.

  texture_set_settings.py FILE -> [{"name", "resolutionLog2", "normalMap", "additionalMaps": {usage: url}}, ...]
  one entry per texture set of "paint/document.bin", in document order"""
import json
import os
import sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'data', 'tests',
                                'codec'))
import read_codec  # noqa: E402


def members(record):
    return record["members"] if record else {}


def main():
    with h5py.File(sys.argv[1], "r") as f:
        root = members(read_codec.read(f["paint/document.bin"][()].tobytes())["root"])
    out = []
    for material in root.get("materials") or []:
        m = members(material)
        out.append({
            "name": m.get("sceneMaterialName"),
            "resolutionLog2": m.get("resolutionLog2"),
            "normalMap": members(m.get("normalMapBitmap")).get("urlToBitmapRes"),
            "additionalMaps": {str(members(a)["usage"]): members(a).get("urlToBitmapRes")
                               for a in m.get("additionalMaps") or []},
        })
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main()
