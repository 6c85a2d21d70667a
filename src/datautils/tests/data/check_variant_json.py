#!/usr/bin/env python3
"""Reads the JSON form of a variant tree with python's own json module and checks its shape."""
import json
import sys


def keys(value, out):
    if isinstance(value, dict):
        for k, v in value.items():
            out.append(k)
            keys(v, out)
    elif isinstance(value, list):
        for v in value:
            keys(v, out)
    return out


def main(path):
    with open(path, encoding="utf-8") as f:
        tree = json.load(f)
    assert isinstance(tree, dict), "the root is an object"
    expected = {"b", "bytes", "child", "children", "e", "embedded", "f", "f2", "f3", "f4", "i", "i2", "i3", "i4",
                "m3", "m4", "u", "u64"}
    assert set(tree) == expected, sorted(set(tree) ^ expected)
    assert "uid" not in keys(tree, []), "no uid at any depth"
    assert "ref" not in tree
    # Row after row: the storage 0..8 column after column reads transposed.
    assert tree["m3"] == [0, 3, 6, 1, 4, 7, 2, 5, 8], tree["m3"]
    assert tree["m4"][:4] == [0, 4, 8, 12], tree["m4"]
    assert tree["bytes"] == "caf\u00e9", tree["bytes"]
    assert tree["e"] == 3 and tree["f"] == 0.5 and tree["b"] is True
    assert tree["u"] == 4000000000 and tree["u64"] == 1 << 40
    assert tree["children"] == [{"count": 2, "identifier": "", "name": "two"}], tree["children"]
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1])
