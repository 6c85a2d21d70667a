#!/usr/bin/env python3
"""Reference texts and colour transfers for the MDL value tests, computed independently with numpy.

Reads one request a line from stdin, "<kind> <hex bits>", and prints one answer a line:
  f <8 hex>   a float32: '%.9g' (10 digits at the largest finite magnitude)
  d <16 hex>  a float64: '%.18g'
  s <8 hex>   a float32 through the linear-to-sRGB transfer of IEC 61966-2-1, in float32: the result's bits
  l <8 hex>   the same through sRGB-to-linear
"""
import struct
import sys

import numpy as np

F = np.float32


def f32(bits):
    return np.frombuffer(struct.pack('<I', int(bits, 16)), dtype=np.float32)[0]


def bits32(x):
    return '%08x' % struct.unpack('<I', struct.pack('<f', F(x)))[0]


def to_srgb(x):
    if x <= F(0.0031308):
        return F(12.92) * x
    return F(1.055) * np.power(x, F(0.41666666)) - F(0.055)


def to_linear(x):
    if x <= F(0.04045):
        return x / F(12.92)
    return np.power((x + F(0.055)) / F(1.055), F(2.4))


def answer(kind, bits):
    if kind == 'f':
        x = f32(bits)
        digits = 10 if abs(x) == np.finfo(np.float32).max else 9
        return ('%.' + str(digits) + 'g') % x
    if kind == 'd':
        return '%.18g' % struct.unpack('<d', struct.pack('<Q', int(bits, 16)))[0]
    if kind == 's':
        return bits32(to_srgb(f32(bits)))
    if kind == 'l':
        return bits32(to_linear(f32(bits)))
    raise SystemExit('unknown request ' + kind)


def main():
    with np.errstate(all='ignore'):
        for line in sys.stdin:
            kind, bits = line.split()
            print(answer(kind, bits))


if __name__ == '__main__':
    main()
