#!/usr/bin/python3
"""Reads the paint editor's entries of a project container with h5py and the format's own reader.

  paint_entries.py FILE -> {entry: {"magic", "format", "version", "resolutionLog2", "materials", "channels",
                            "states", "layersStates", "fills"}} for each of the three entries present (only the
                            fields that apply);
  "fills" lists, per fill of the texture sets' main stacks in layer order, its sources as {"class",
  "channelTypes", "color" (uniform ones), "outputs" (procedural ones: each output's channelTypes)}; "sets" lists the
  texture sets in document order as {"name": their "sceneMaterialName", "uid": their "sceneMaterialUID"};
  "layersStates" lists, per state, its rows' {"layerUid", "maskSelected"} in the order they were saved"""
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


def source_entry(record):
    source = members(record)
    entry = {"class": record["class"], "channelTypes": source.get("channelTypes")}
    if "color" in source:
        entry["color"] = source["color"]
    procedural = members(source.get("procedural"))
    if "outputs" in procedural:
        entry["outputs"] = [members(o).get("channelTypes") for o in procedural["outputs"]]
    return entry


def fills(materials):
    out = []
    for material in materials:
        stacks = members(material).get("stacks") or []
        layers = members(members(stacks[0]).get("stack")).get("items", []) if stacks else []
        for layer in layers:
            for action in members(members(layer).get("actions")).get("items", []):
                if action and action["class"] == "DataActionFill":
                    out.append([source_entry(s) for s in members(action).get("sources", [])])
    return out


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
                entry["fills"] = fills(root["materials"])
                entry["sets"] = [{"name": members(m).get("sceneMaterialName"), "uid": members(m).get("sceneMaterialUID")}
                                 for m in root["materials"]]
            if "states" in root:
                entry["states"] = [members(s)["stackUid"] for s in root["states"]]
                entry["layersStates"] = [[{"layerUid": members(r).get("layerUid"),
                                           "maskSelected": members(r).get("maskSelected")}
                                          for r in members(s).get("layersState") or []] for s in root["states"]]
            out[name] = entry
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main()
