#!/usr/bin/python3
"""Reads the plug-in data of a project container as an outside tool would: h5py for the entries, PyQt5's
QDataStream (stream version 17) for their content.

  read_plugins.py FILE -> {"toc": [paths, sorted], "stores": {path: {key: value}}}
"""
import json
import os
import sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402
from PyQt5.QtCore import QByteArray, QDataStream, QIODevice  # noqa: E402


def stream_of(data):
    # The stream reads the array in place: it must live as long as the stream.
    buffer = QByteArray(data)
    stream = QDataStream(buffer, QIODevice.ReadOnly)
    stream.setVersion(17)
    stream.buffer = buffer
    return stream


def read_strings(data):
    stream = stream_of(data)
    count = stream.readUInt32()
    return [stream.readQString() for _ in range(count)]


def read_store(data):
    stream = stream_of(data)
    count = stream.readUInt32()
    values = {}
    keys = []
    for _ in range(count):
        key = stream.readQString()
        value = stream.readQVariant()
        keys.append(key)
        values[key] = value
    if stream.status() != QDataStream.Ok:
        raise SystemExit("damaged store")
    return {"values": values, "order": keys}


def entry(f, path):
    data = f[path][()]
    return data.tobytes() if data.shape[0] else b""


def main():
    with h5py.File(sys.argv[1], "r") as f:
        toc = read_strings(entry(f, "plugins/plugins.toc"))
        stores = {path: read_store(entry(f, path)) for path in toc}
    print(json.dumps({"toc": sorted(toc), "stores": stores}))


if __name__ == "__main__":
    main()
