#!/usr/bin/env python3
"""Rewrites the declared size of the one entry of a 7z archive with a stored entry and a plain (uncompressed)
archive database: forge_size.py IN OUT OLD_SIZE NEW_SIZE. The database and the start header get fresh CRCs,
so the archive still opens; only the size is a lie."""
import struct
import sys
import zlib


def encode_number(value):
    """7z's variable-length number: the first byte's leading ones count the little-endian bytes that follow."""
    for extra in range(0, 9):
        if extra == 8:
            return b"\xff" + value.to_bytes(8, "little")
        high_bits = 7 - extra
        if value < (1 << (8 * extra + high_bits)):
            first = (0xFF << (8 - extra)) & 0xFF | (value >> (8 * extra))
            return bytes([first]) + (value & ((1 << (8 * extra)) - 1)).to_bytes(extra, "little")
    raise ValueError(value)


def main():
    source, target, old, new = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    data = bytearray(open(source, "rb").read())
    offset, size, _ = struct.unpack_from("<QQI", data, 12)
    start = 32 + offset
    header = bytes(data[start:start + size])
    if header[:1] != b"\x01":
        sys.exit("the archive database is not plain")
    pattern = b"\x0c" + encode_number(old)  # the folder's unpack size
    if header.count(pattern) != 1:
        sys.exit("the unpack size is not found exactly once")
    header = header.replace(pattern, b"\x0c" + encode_number(new))
    start_header = struct.pack("<QQI", offset, len(header), zlib.crc32(header))
    out = data[:8] + struct.pack("<I", zlib.crc32(start_header)) + start_header + data[32:start] + header
    open(target, "wb").write(out)


main()
