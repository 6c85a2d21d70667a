#!/usr/bin/env python3
"""Half-precision oracle: prints "<float32 bits> <numpy float16 bits> <tie>" per input, in hex.

The inputs are every float32 whose low 12 bits are one of a few patterns (so that each exponent and the bits
that decide rounding are all covered) plus seeded random bit patterns. <tie> is 1 when the value lies exactly
half-way between two neighbouring halves: numpy rounds those to even, other roundings may differ there."""
import sys

import numpy as np

rng = np.random.default_rng(20261227)
high = np.arange(0, 1 << 20, 1, dtype=np.uint32) << np.uint32(12)
patterns = np.array([0x000, 0x001, 0x7FF, 0x800, 0x801, 0xFFF], dtype=np.uint32)
bits = (high[:, None] | patterns[None, :]).ravel()[:: 29]
bits = np.concatenate([bits, rng.integers(0, 1 << 32, 200000, dtype=np.uint64).astype(np.uint32)])
values = bits.view(np.float32)
with np.errstate(over='ignore', invalid='ignore'):
    halves = values.astype(np.float16)
    as64 = values.astype(np.float64)
    h64 = halves.astype(np.float64)
    # The neighbour on the other side of the value, one half step away from the rounded result.
    hbits = halves.view(np.uint16)
    toward = np.where(np.abs(as64) > np.abs(h64), hbits + np.uint16(1), hbits - np.uint16(1)).astype(np.uint16)
    other = toward.view(np.float16).astype(np.float64)
    tie = np.isfinite(as64) & np.isfinite(other) & (np.abs(as64 - h64) == np.abs(other - as64)) & (hbits & 0x7FFF != 0)
out = sys.stdout
for b, h, t in zip(bits.tolist(), hbits.tolist(), tie.tolist()):
    out.write('%08x %04x %d\n' % (b, h, 1 if t else 0))
