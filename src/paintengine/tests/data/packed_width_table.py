#!/usr/bin/python3
# The packed-width table by brute force: for each class j (0..8) and block count n (1..16384) the width l
# (1..128 blocks, rows e = ceil(n / l) at most 128) whose area rounded up to (2^ceil(j/2), 2^floor(j/2))
# wastes least, then whose plain area wastes least, then the larger l. Writes 9 x 16384 bytes.
import sys
import numpy as np

out = np.zeros((9, 16384), dtype=np.uint8)
n = np.arange(1, 16385, dtype=np.int64)[:, None]
l = np.arange(1, 129, dtype=np.int64)[None, :]
e = -(-n // l)
valid = (e <= 128) & (l >= -(-n // 128))
for j in range(9):
    a = 1 << ((j + 1) // 2)
    f = 1 << (j // 2)
    padded = (-(-e // f) * f) * (-(-l // a) * a) - n
    plain = l * e - n
    big = np.int64(1) << 62
    # Smaller padded first, then smaller plain, then larger l: one key, minimised.
    key = np.where(valid, padded * (1 << 30) + plain * 256 + (128 - l), big)
    out[j] = (128 - (key.min(axis=1) % 256)).astype(np.uint8)
out.tofile(sys.argv[1])
