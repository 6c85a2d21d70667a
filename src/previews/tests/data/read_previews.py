#!/usr/bin/python3
"""Reads one stored preview set of the local disk cache without our code: recomputes its file name from the
resource's version, the storage variant and the name (SHA-1), decodes the blob with Qt's own QDataStream
(through PyQt5) and checks every image with webpinfo and PIL.

usage: read_previews.py <folder> <version> <variant> <name>
prints one line "<preview name> <width>x<height>" per image; exits non-zero on any fault."""

import hashlib
import io
import os
import subprocess
import sys
import tempfile

from PIL import Image
from PyQt5.QtCore import QByteArray, QDataStream, QIODevice

folder, version, variant, name = sys.argv[1:5]

# The reader first proves its own hash on a known value.
assert hashlib.sha1(b"abc").hexdigest() == "a9993e364706816aba3e25717850c26c9cd0d89d"

file_name = hashlib.sha1(version.encode("ascii") + variant.encode("ascii") + name.encode("utf-8")).hexdigest()
path = os.path.join(folder, file_name)
if not os.path.isfile(path):
    sys.exit("no file %s among %s" % (file_name, sorted(os.listdir(folder))))
if not os.path.isfile(os.path.join(folder, "cache_data")):
    sys.exit("no cache_data index")

with open(path, "rb") as f:
    blob = QByteArray(f.read())
stream = QDataStream(blob, QIODevice.ReadOnly)
count = stream.readUInt32()
entries = []
for _ in range(count):
    key = stream.readQString()
    value = QByteArray()
    stream >> value
    entries.append((key, bytes(value)))
if stream.status() != QDataStream.Ok or not stream.atEnd():
    sys.exit("the blob is not one QMap<QString, QByteArray>")
if not entries:
    sys.exit("empty set")

for key, data in entries:
    with tempfile.NamedTemporaryFile(suffix=".webp") as image_file:
        image_file.write(data)
        image_file.flush()
        info = subprocess.run(["webpinfo", image_file.name], capture_output=True, text=True)
        if info.returncode != 0 or "Errors detected" in info.stdout:
            sys.exit("webpinfo rejects %s: %s" % (key, info.stdout))
    image = Image.open(io.BytesIO(data))
    if image.format != "WEBP":
        sys.exit("%s is %s, not WebP" % (key, image.format))
    image.load()
    print("%s %dx%d" % (key, image.size[0], image.size[1]))
