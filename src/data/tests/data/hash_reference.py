#!/usr/bin/env python3
"""Derives the content hashes that HashVisitorTest expects, from the mixing rules alone.

All arithmetic is on unsigned 64 bits. A value v enters as h ^= v + 0x9E3779B9 + (h << 6) + (h >> 2); a byte
string enters byte by byte (each byte a sign-extended char) up to its first zero byte, then closes with
h ^= 0x9BED104B13DC71 + (h << 6) + (h >> 2). Floats enter as their IEEE bit patterns, signed integers
sign-extended, a Matrix3 column by column of its row-major storage. Run it to print the two hashes.
"""

import struct

MASK = (1 << 64) - 1


class Hash:
    def __init__(self):
        self.h = 0

    def combine(self, v):
        h = self.h
        self.h = (h ^ ((v + 0x9E3779B9 + (h << 6) + (h >> 2)) & MASK)) & MASK

    def string(self, data):
        for byte in data.split(b"\0", 1)[0]:
            self.combine((byte - 256 if byte > 127 else byte) & MASK)
        h = self.h
        self.h = (h ^ ((0x9BED104B13DC71 + (h << 6) + (h >> 2)) & MASK)) & MASK

    def float(self, f):
        self.combine(struct.unpack("<I", struct.pack("<f", f))[0])

    def int(self, i):
        self.combine(i & MASK)


def member_mix():
    """One member of each kind, in the order MixesMemberTypesAndValuesExactly visits them."""
    x = Hash()
    x.string(b"DataType_Float")
    x.float(1.5)
    x.string(b"DataType_Int")
    x.int(-2)
    x.string(b"DataType_ByteArray")
    x.string(b"ab\xe9\0zz")
    x.string(b"DataType_Enum")
    x.combine(0xFFFFFFFF)  # enum -1: its 32 bits zero-extended
    x.string(b"DataType_Bool")
    x.combine(1)
    x.string(b"DataType_Matrix3")
    for i in (0, 3, 6, 1, 4, 7, 2, 5, 8):
        x.float(float(i))  # storage holds 0..8
    x.string(b"DataType_UInt64")
    x.combine(1 << 63)
    return x.h


def tweak_document():
    """DataTweakBool {identifier "on", value true} with "*/uid" left out: members in byte order of names."""
    x = Hash()
    x.string(b"DataTweakBool")  # the root's class name
    x.string(b"DataType_ByteArray")  # identifier
    x.string(b"on")
    x.string(b"DataType_Bool")  # value
    x.combine(1)
    return x.h


if __name__ == "__main__":
    print("member mix     0x%016x" % member_mix())
    print("tweak document 0x%016x" % tweak_document())
