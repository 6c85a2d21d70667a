#!/usr/bin/python3
"""Reads one block of a disk tile cache file on its own terms: the file is a bare array of equal blocks, so a
block is `length` bytes at `offset`. Prints the bytes in hex; with --lz4 SIZE the block's first SIZE bytes are
an LZ4 block that decompresses to 65,536 bytes, and those are printed instead."""
import argparse
import lz4.block

parser = argparse.ArgumentParser()
parser.add_argument("file")
parser.add_argument("offset", type=int)
parser.add_argument("length", type=int)
parser.add_argument("--lz4", type=int, default=0)
args = parser.parse_args()
with open(args.file, "rb") as f:
    f.seek(args.offset)
    block = f.read(args.length)
if len(block) != args.length:
    raise SystemExit("short block: %d of %d bytes" % (len(block), args.length))
if args.lz4:
    block = lz4.block.decompress(block[: args.lz4], uncompressed_size=65536)
print(block.hex())
