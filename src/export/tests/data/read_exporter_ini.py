#!/usr/bin/python3
"""Reads the exporter settings entry of a saved project: the dataset "editor/exporter.ini" taken out with h5py,
its QMap<QString, QVariant> read with PyQt5's QDataStream one typed value at a time. Prints JSON
{key: [Qt type id, value]}.
Usage: read_exporter_ini.py PROJECT"""
import json
import os
import sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")
import h5py  # noqa: E402
from PyQt5.QtCore import QByteArray, QDataStream, QIODevice, QSize, QUrl  # noqa: E402

BOOL, INT, UINT, QSTRING, QURL, QSIZE = 1, 2, 3, 10, 17, 21

with h5py.File(sys.argv[1], "r") as f:
    raw = bytes(f["editor/exporter.ini"][()].tobytes())

data = QByteArray(raw)  # kept alive: the stream reads from it
stream = QDataStream(data, QIODevice.ReadOnly)
stream.setVersion(QDataStream.Qt_5_15)
out = {}
for _ in range(stream.readUInt32()):
    key = stream.readQString()
    kind = stream.readUInt32()
    stream.readUInt8()  # the null flag
    if kind == BOOL:
        value = stream.readBool()
    elif kind == INT:
        value = stream.readInt32()
    elif kind == UINT:
        value = stream.readUInt32()
    elif kind == QSTRING:
        value = stream.readQString()
    elif kind == QURL:
        url = QUrl()
        stream >> url
        value = url.toString()
    elif kind == QSIZE:
        size = QSize()
        stream >> size
        value = [size.width(), size.height()]
    else:
        sys.exit("unexpected type %d for %s" % (kind, key))
    out[key] = [kind, value]
if stream.status() != QDataStream.Ok or not stream.atEnd():
    sys.exit("damaged stream")
print(json.dumps(out, sort_keys=True))
