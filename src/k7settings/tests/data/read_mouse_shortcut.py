#!/usr/bin/env python3
"""Prints the three fields of a "MouseShortcut" value of an INI settings file, read with PyQt5's QDataStream.

    read_mouse_shortcut.py FILE SECTION KEY  ->  "modifiers button key"
The value is QSettings' text "@Variant(...)": its escapes are undone here, then the bytes are the stream of a
QVariant of a user type: the type id, the type's name as a counted byte string, then three 32-bit integers.
"""
import configparser
import re
import sys

from PyQt5.QtCore import QByteArray, QDataStream

path, section, key = sys.argv[1:4]
parser = configparser.RawConfigParser(strict=False, interpolation=None)
parser.optionxform = str
parser.read(path, encoding="latin-1")
text = parser.get(section, key)
if text.startswith('"') and text.endswith('"'):
    text = text[1:-1]
prefix = "@Variant("
assert text.startswith(prefix) and text.endswith(")"), text
body = text[len(prefix):-1]

data = bytearray()
i = 0
simple = {"a": 7, "b": 8, "f": 12, "n": 10, "r": 13, "t": 9, "v": 11, "0": 0, '"': 34, "\\": 92, "'": 39, "?": 63}
while i < len(body):
    c = body[i]
    if c != "\\":
        data += c.encode("latin-1")
        i += 1
        continue
    n = body[i + 1]
    if n == "x":
        m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
        data.append(int(m.group(0), 16) & 0xFF)
        i += 2 + len(m.group(0))
    else:
        data.append(simple[n])
        i += 2

buffer = QByteArray(bytes(data))  # kept alive while the stream reads it
stream = QDataStream(buffer)
stream.setVersion(QDataStream.Qt_4_0)  # the version QSettings writes with
type_id = stream.readUInt32()
assert type_id == 127, type_id  # the user type in a Qt 4.0 stream
name = bytes(stream.readBytes()).rstrip(b"\0").decode()
assert name == "MouseShortcut", name
print(stream.readInt32(), stream.readInt32(), stream.readInt32())
