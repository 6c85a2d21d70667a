#!/usr/bin/python3
"""Decodes an ".image" file with PyQt5's QDataStream and python3-lz4, independently of the C++ reader.

  read_image.py FILE   prints "<key>=<value>" for each header entry (file order), then "payload=<sha1>",
                       the SHA-1 of the decoded pixel bytes.
"""
import hashlib
import sys

import lz4.block
from PyQt5.QtCore import QByteArray, QDataStream, QFile, QIODevice


def main(path):
    f = QFile(path)
    if not f.open(QIODevice.ReadOnly):
        sys.exit("cannot open " + path)
    stream = QDataStream(f)
    count = stream.readInt32()
    header = {}
    for _ in range(count):
        key = stream.readQString()
        value = stream.readQVariant()
        header[key] = value
        print(f"{key}={value}")
    rest = bytes(f.readAll())
    raw_size = int(header["pitch"]) * int(header["height"])
    if header["compression"] == "lz4":
        if len(rest) != int(header["dataSizeLZ4"]):
            sys.exit("lz4 block size mismatch")
        pixels = lz4.block.decompress(rest, uncompressed_size=raw_size)
    else:
        pixels = rest
    if len(pixels) != raw_size:
        sys.exit(f"payload holds {len(pixels)} bytes, expected {raw_size}")
    print("payload=" + hashlib.sha1(pixels).hexdigest())


if __name__ == "__main__":
    main(sys.argv[1])
