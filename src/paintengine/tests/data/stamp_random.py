#!/usr/bin/env python3
"""Checks a dump of the stamp random streams against models written independently of the engine:
the 48-bit generator of the C library (srand48/lrand48, through ctypes), L'Ecuyer's three-component
Tausworthe generator from its published recurrence, and the Box-Muller draw in single precision with the
C library's logf/sqrtf/cosf/sinf.

Dump lines:
  expander SEED v1 .. vn          first outputs of the seed expander (seedStreamsAndNext with count k-1 gives vk)
  stream SEED COUNT K o1 .. o5    outputs of stream K after seedStreams(SEED, COUNT)
  uniform SEED COUNT K u1 .. u5   uniform01 draws (float bit patterns, hex) of that stream
  normal SEED COUNT K n1 .. n4    normal(mean 0, sigma 1) draws (hex bit patterns)
"""
import ctypes
import ctypes.util
import struct
import sys


libc = ctypes.CDLL(ctypes.util.find_library("c"))
libc.srand48.argtypes = [ctypes.c_long]
libc.lrand48.restype = ctypes.c_long
libm = ctypes.CDLL(ctypes.util.find_library("m"))
for name in ("logf", "sqrtf", "cosf", "sinf"):
    getattr(libm, name).argtypes = [ctypes.c_float]
    getattr(libm, name).restype = ctypes.c_float

M32 = 0xFFFFFFFF


def expander(seed, n):
    libc.srand48(ctypes.c_long(seed & M32).value)
    return [libc.lrand48() for _ in range(n)]


class Taus88:
    def __init__(self, v=341):
        self.s1 = v + 2 if v < 2 else v
        self.s2 = v + 8 if v < 8 else v
        self.s3 = v + 16 if v < 16 else v

    def __call__(self):
        b = (((self.s1 << 13) & M32) ^ self.s1) >> 19
        self.s1 = (((self.s1 & 0xFFFFFFFE) << 12) & M32) ^ b
        b = (((self.s2 << 2) & M32) ^ self.s2) >> 25
        self.s2 = (((self.s2 & 0xFFFFFFF8) << 4) & M32) ^ b
        b = (((self.s3 << 3) & M32) ^ self.s3) >> 11
        self.s3 = (((self.s3 & 0xFFFFFFF0) << 17) & M32) ^ b
        return self.s1 ^ self.s2 ^ self.s3


def f32(x):
    """x rounded to single precision. Products and sums of two singles are exact in double precision (or
    rounded harmlessly), so one rounding gives the single-precision result."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def uniform(t):
    while True:
        u = f32(f32(float(t())) * 2.0 ** -32)
        if u < 1.0:
            return u


def streams(seed, count):
    values = expander(seed, count)
    return [Taus88(values[k]) if k < count else Taus88() for k in range(6)]


def bits(f):
    return struct.unpack("<I", struct.pack("<f", float(f)))[0]


def main(path):
    failures = 0
    lines = 0
    for line in open(path):
        words = line.split()
        if not words:
            continue
        lines += 1
        kind = words[0]
        if kind == "expander":
            seed = int(words[1])
            got = [int(w) for w in words[2:]]
            want = expander(seed, len(got))
        elif kind in ("stream", "uniform", "normal"):
            seed, count, k = int(words[1]), int(words[2]), int(words[3])
            got = [int(w, 16) if kind != "stream" else int(w) for w in words[4:]]
            t = streams(seed, count)[k]
            if kind == "stream":
                want = [t() for _ in got]
            elif kind == "uniform":
                want = [bits(uniform(t)) for _ in got]
            else:
                want = []
                while len(want) < len(got):
                    u1 = uniform(t)
                    u2 = uniform(t)
                    r = f32(libm.sqrtf(f32(-2.0 * f32(libm.logf(f32(1.0 - u2))))))
                    a = f32(f32(6.2831855) * u1)
                    want.append(bits(f32(f32(r * f32(libm.cosf(a))) * 1.0) + 0.0))
                    want.append(bits(f32(f32(r * f32(libm.sinf(a))) * 1.0) + 0.0))
                want = want[: len(got)]
        else:
            print("unknown line:", line.strip())
            failures += 1
            continue
        if got != want:
            print("MISMATCH", line.strip(), "expected", want)
            failures += 1
    if lines == 0:
        print("empty dump")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        # The model's own check: the 10000th output of the default-seeded generator is the value published
        # with Boost.Random's validation tests (3535848941).
        t = Taus88()
        for _ in range(9999):
            t()
        value = t()
        print("taus88 10000th output:", value)
        sys.exit(0 if value == 3535848941 else 1)
    sys.exit(main(sys.argv[1]))
