#!/usr/bin/python3
"""Independent reader of stored map identifiers. Each input line is "<type> <hex of stored bytes>"; each output
line is "<hash> <variant type> <value>", where hash is the low 32 bits of the 64-bit hash_combine chain (seed 0,
the type, then hash_range of the bytes as signed chars) and value is the decoded identifier. Kinds 0-3 are read
a second time with PyQt5's QDataStream, which must agree."""
import struct
import sys

from PyQt5.QtCore import QByteArray, QDataStream, QIODevice

MASK = (1 << 64) - 1
M = 0xc6a4a7935bd1e995


def combine(seed, k):
    k = (k * M) & MASK
    k ^= k >> 47
    k = (k * M) & MASK
    seed ^= k
    seed = (seed * M) & MASK
    return (seed + 0xe6546b64) & MASK


def hash_id(kind, data):
    inner = 0
    for b in data:
        inner = combine(inner, (b - 256 if b > 127 else b) & MASK)
    return combine(combine(0, kind & MASK), inner) & 0xffffffff


def decode(data):
    type_id, is_null = struct.unpack_from('>IB', data, 0)
    pos = 5
    if type_id == 3:
        return 'UInt', str(struct.unpack_from('>I', data, pos)[0])
    if type_id == 10:
        (n,) = struct.unpack_from('>I', data, pos)
        return 'QString', data[pos + 4:pos + 4 + n].decode('utf-16-be')
    if type_id == 1024:
        (n,) = struct.unpack_from('>I', data, pos)
        name = data[pos + 4:pos + 4 + n]
        uid, channel = struct.unpack_from('>qi', data, pos + 4 + n)
        return name.decode('latin-1').replace('\0', '\\0'), '%d/%d' % (uid, channel)
    return 'type%d' % type_id, 'null' if is_null else '?'


def read_with_qt(data):
    buffer = QByteArray(data)  # kept alive: the stream reads from it
    stream = QDataStream(buffer, QIODevice.ReadOnly)
    stream.setVersion(QDataStream.Qt_5_15)
    value = stream.readQVariant()
    if stream.status() != QDataStream.Ok or not stream.atEnd():
        sys.exit('QDataStream could not read %s' % data.hex())
    return str(value)


for line in sys.stdin:
    kind, hexbytes = line.split()
    data = bytes.fromhex(hexbytes)
    name, value = decode(data)
    if int(kind) in (0, 1, 2, 3) and read_with_qt(data) != value:
        sys.exit('QDataStream reads %r where the struct reader reads %r' % (read_with_qt(data), value))
    print(hash_id(int(kind), data), name, value)
