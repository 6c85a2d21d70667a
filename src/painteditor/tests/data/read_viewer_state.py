#!/usr/bin/env python3
"""Reads a viewers' state entry ("editor/state.ini") with PyQt5's QDataStream, a reader this program did not
write: the entry is a Qt data stream of a map of string keys to variants. Prints the map as JSON."""
import json
import sys

from PyQt5.QtCore import QByteArray, QDataStream, QIODevice


def main(path):
    with open(path, "rb") as handle:
        data = QByteArray(handle.read())
    stream = QDataStream(data, QIODevice.ReadOnly)
    values = stream.readQVariantMap()
    if stream.status() != QDataStream.Ok:
        print("unreadable stream")
        return 1
    if not stream.atEnd():
        print("bytes after the map")
        return 1
    print(json.dumps(values, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
