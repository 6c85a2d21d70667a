#!/usr/bin/python3
# Decodes an LZ4 block with the reference library and says whether it equals the raw bytes.
# usage: lz4_block.py block.bin uncompressed_size raw.bin
import sys
import lz4.block

block = open(sys.argv[1], "rb").read()
raw = open(sys.argv[3], "rb").read()
decoded = lz4.block.decompress(block, uncompressed_size=int(sys.argv[2]))
sys.exit(0 if decoded == raw else 1)
