#!/usr/bin/python3
"""Reads and writes resource meta-data side files with PyQt5's own QDataStream, independently of the C++ code.

  meta_data.py read FILE    prints one line per entry, in file order: "<key>\t<type>\t<value>"
  meta_data.py write FILE   writes a side file holding a fixed set of entries (see below)
"""
import sys

from PyQt5.QtCore import QByteArray, QDataStream, QFile, QIODevice, QVariant


def describe(value):
    if isinstance(value, QByteArray):
        return "bytes", bytes(value).hex()
    if isinstance(value, bool):
        return "bool", str(value)
    if isinstance(value, int):
        return "int", str(value)
    if isinstance(value, str):
        return "str", value
    if isinstance(value, list):
        return "list", ",".join(str(v) for v in value)
    return type(value).__name__, str(value)


def read(path):
    f = QFile(path)
    if not f.open(QIODevice.ReadOnly):
        sys.exit("cannot open " + path)
    stream = QDataStream(f)
    count = stream.readInt32()
    for _ in range(count):
        key = stream.readQString()
        value = stream.readQVariant()
        kind, text = describe(value)
        print(f"{key}\t{kind}\t{text}")
    if stream.status() != QDataStream.Ok or not f.atEnd():
        sys.exit("trailing or broken data")


def write(path):
    f = QFile(path)
    if not f.open(QIODevice.WriteOnly):
        sys.exit("cannot write " + path)
    stream = QDataStream(f)
    usage = QVariant(0x18)
    usage.convert(QVariant.ULongLong)
    entries = [
        ("resource_version", QVariant(QByteArray(b"v1"))),
        ("resource_usage", usage),
        ("resource_keywords_version", QVariant(0)),
        ("resource_keywords", QVariant(["wood", "oak"])),
        ("resource_category", QVariant("Natural")),
        ("py_note", QVariant("kept across versions")),
        ("local_unversioned_keys", QVariant(["py_note"])),
    ]
    entries.sort(key=lambda e: e[0], reverse=True)
    stream.writeInt32(len(entries))
    for key, value in entries:
        stream.writeQString(key)
        stream.writeQVariant(value)


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])
