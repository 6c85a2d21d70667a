"""Reference error-diffusion dithering, one component at a time in binary32 arithmetic.

usage: dither_reference.py <folder> <width> <height> <channel mask> <from>_<to> ...
Reads dsrc_<from>_<to>.bin (tight rows) and writes dref_<from>_<to>.bin for each named pair.
"""
import math
import os
import sys

import numpy as np

from convert_reference import FORMATS, STORAGE, convert_type, float_to_half, truncated_half

F = np.float32
FLOAT_MAX = F(np.finfo(np.float32).max)


def clamp(v, limit):
    if not (v > 0):
        return F(0)
    return limit if v > limit else v


def half_bits_to_float(h):
    return F(np.array([h], dtype=np.uint16).view(np.float16)[0])


def plain(kind_from, kind_to, s):
    return convert_type(np.array([s], dtype=STORAGE[kind_from]), kind_from, kind_to)[0]


def half_to_u8(h):
    return int(plain('f16', 'u8', h))


def half_to_u16(h):
    return int(plain('f16', 'u16', h))


def u16_to_half(t):
    return int(plain('u16', 'f16', t))


def f2h(v):
    return int(float_to_half(np.array([v], dtype=np.float32))[0])


# (amplitude, noisy, value of a source component, quantiser, what an output stands for)
PAIRS = {
    ('u16', 'u8'): (F(128), True, lambda s: F(s),
                    lambda v: int(clamp(v, F(65535))) >> 8, lambda o: F(o * 257)),
    ('f16', 'u8'): (F(2.0 ** -9), True, half_bits_to_float,
                    lambda v: half_to_u8(f2h(clamp(v, F(65504)))),
                    lambda o: half_bits_to_float(int(truncated_half(np.array([F(o) * F(0.003921569)]))[0]))),
    ('f32', 'u8'): (F(2.0 ** -9), True, lambda s: F(s),
                    lambda v: int(F(min(clamp(v, FLOAT_MAX), F(1))) * F(255) + F(0.5)), lambda o: F(o) / F(255)),
    ('f32', 'u16'): (F(2.0 ** -17), True, lambda s: F(s),
                     lambda v: int(F(min(clamp(v, FLOAT_MAX), F(1))) * F(65535) + F(0.5)), lambda o: F(o) / F(65535)),
    ('u16', 'f16'): (F(8), True, lambda s: F(s),
                     lambda v: u16_to_half(int(clamp(v, F(65535)))), lambda o: F(half_to_u16(o))),
    ('f32', 'f16'): (F(0), False, lambda s: F(s),
                     lambda v: f2h(clamp(v, FLOAT_MAX)), half_bits_to_float),
}
SPREAD = [(0, 1, 5), (0, 2, 3), (1, -2, 2), (1, -1, 4), (1, 0, 5), (1, 1, 4), (1, 2, 2), (2, -1, 2), (2, 0, 3),
          (2, 1, 2)]


def dither(src, width, height, channels, kind_from, kind_to, mask):
    amplitude, noisy, value, quantize, represent = PAIRS[(kind_from, kind_to)]
    out = np.zeros(src.shape, dtype=STORAGE[kind_to])
    rows = [np.zeros((width + 4) * channels, dtype=F) for _ in range(3)]
    state = 1
    for y in range(height):
        for x in range(width):
            for c in range(channels):
                i = (y * width + x) * channels + c
                if not (mask >> c) & 1:
                    out[i] = plain(kind_from, kind_to, src[i])
                    continue
                noise = F(0)
                if noisy:
                    state = state * 48271 % 2147483647
                    noise = (F(state) / F(2147483648.0) - F(0.5)) * F(2) * amplitude
                e = (x + 2) * channels + c
                s = value(src[i])
                with np.errstate(invalid='ignore', over='ignore'):
                    o = quantize(F(F(s + noise) + rows[0][e]))
                    out[i] = o
                    d = F(s - represent(o))
                if not math.isfinite(d):
                    d = F(0)
                for row, dx, weight in SPREAD:
                    rows[row][e + dx * channels] += d * F(weight / 32.0)
        rows = [rows[1], rows[2], np.zeros_like(rows[0])]
    return out


def main():
    folder, width, height, mask = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    for pair in sys.argv[5:]:
        f, t = (int(v) for v in pair.split('_'))
        kind_from, channels, _ = FORMATS[f]
        kind_to = FORMATS[t][0]
        with open(os.path.join(folder, 'dsrc_%s.bin' % pair), 'rb') as fh:
            src = np.frombuffer(fh.read(), dtype=STORAGE[kind_from])
        out = dither(src, width, height, channels, kind_from, kind_to, mask)
        with open(os.path.join(folder, 'dref_%s.bin' % pair), 'wb') as fh:
            fh.write(out.tobytes())


if __name__ == '__main__':
    main()
