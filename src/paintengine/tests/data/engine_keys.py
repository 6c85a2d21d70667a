#!/usr/bin/env python3
"""Independent model of the engine's instancing keys and class keys.

MurmurHash3_x86_32 written from the published algorithm (checked first against the SMHasher verification
value), the re-seeding of both key halves, and zlib's crc32 of class names. Prints the values the C++ tests
compare with.
"""
import struct
import zlib

M = 0xFFFFFFFF


def rotl(x, r):
    return ((x << r) | (x >> (32 - r))) & M


def fmix(h):
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & M
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & M
    h ^= h >> 16
    return h


def murmur3_32(data, seed):
    c1, c2 = 0xCC9E2D51, 0x1B873593
    h = seed & M
    n = len(data) // 4
    for i in range(n):
        (k,) = struct.unpack_from("<I", data, 4 * i)
        k = (k * c1) & M
        k = rotl(k, 15)
        k = (k * c2) & M
        h ^= k
        h = rotl(h, 13)
        h = (h * 5 + 0xE6546B64) & M
    tail = data[4 * n:]
    k = 0
    if len(tail) >= 3:
        k ^= tail[2] << 16
    if len(tail) >= 2:
        k ^= tail[1] << 8
    if len(tail) >= 1:
        k ^= tail[0]
        k = (k * c1) & M
        k = rotl(k, 15)
        k = (k * c2) & M
        h ^= k
    h ^= len(data)
    return fmix(h)


def verification():
    out = b""
    for i in range(256):
        out += struct.pack("<I", murmur3_32(bytes(range(i)), 256 - i))
    return murmur3_32(out, 0)


def set_key(key, v):
    b = struct.pack("<Q", v)
    high = murmur3_32(b, key >> 32)
    low = murmur3_32(b, key & M)
    return (high << 32) | low


if __name__ == "__main__":
    assert verification() == 0xB0F57EE3, hex(verification())
    print("verification 0x%08X" % verification())
    for key, v in [(0, 0), (0, 0x1234), (0x0123456789ABCDEF, 0x42), (0xFFFFFFFF00000001, 0x8000000000000001)]:
        print("setKey(0x%016X, 0x%X) = 0x%016X" % (key, v, set_key(key, v)))
    k = set_key(set_key(0, 0x1111), 0x2222)
    print("chain 0x1111, 0x2222 = 0x%016X" % k)
    for name in ["123456789", "DataObjectBase", "DataReference", "DataActionAnchor"]:
        print("crc32(%s) = 0x%08X" % (name, zlib.crc32(name.encode())))
