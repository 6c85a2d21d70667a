#!/usr/bin/python3
"""Wraps a package file the way the packaging tools do, with PyQt5's own QDataStream (default version,
big-endian): qint32 magic 0xB14AFA79, qint8 version 1, a QStringList of names, the package as a QByteArray.

  wrap_package.py IN OUT [KEEP]   writes OUT; with KEEP, only the first KEEP bytes of the wrapped file
  wrap_package.py header OUT      writes the magic and the version only, with another version byte (2)
"""
import sys

from PyQt5.QtCore import QBuffer, QByteArray, QDataStream, QIODevice


def wrapped(payload, version=1, names=("wood", "stone")):
    data = QByteArray()
    buffer = QBuffer(data)
    buffer.open(QIODevice.WriteOnly)
    stream = QDataStream(buffer)
    stream.writeInt32(-0x4EB50587)  # 0xB14AFA79 as a signed 32-bit value
    stream.writeInt8(version)
    if version == 1:
        stream.writeQStringList(list(names))
        stream << QByteArray(payload)
    buffer.close()
    return bytes(data)


def main():
    if sys.argv[1] == "header":
        out = wrapped(b"", version=2)
        target = sys.argv[2]
    else:
        with open(sys.argv[1], "rb") as f:
            out = wrapped(f.read())
        target = sys.argv[2]
        if len(sys.argv) > 3:
            out = out[: int(sys.argv[3])]
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
