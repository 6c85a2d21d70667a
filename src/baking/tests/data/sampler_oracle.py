#!/usr/bin/python3
"""Recomputes the baking samplers' answers with numpy in float32 and compares them bit for bit.

Usage: sampler_oracle.py cases.json. Each case holds a surface (format, width, height, pitch in bytes, the
bytes in hex, first stored row first), a filter ("nearest" or "bilinear"), fetch positions and sample positions
with the four floats the sampler returned for each (as uint32 bit patterns). Prints every mismatch; exit 1 if any.
"""
import json
import sys

import numpy as np

F = np.float32
# format: (component dtype, channels, blue first)
FORMATS = {
    1: ('u1', 1, False), 2: ('u1', 2, False), 3: ('u1', 3, False), 4: ('u1', 3, True), 5: ('u1', 4, False),
    6: ('u1', 4, True), 7: ('<u2', 1, False), 8: ('<u2', 2, False), 9: ('<u2', 3, False), 10: ('<u2', 4, False),
    11: ('<f2', 1, False), 12: ('<f2', 2, False), 13: ('<f2', 3, False), 14: ('<f2', 4, False),
    15: ('<f4', 1, False), 16: ('<f4', 2, False), 17: ('<f4', 3, False), 18: ('<f4', 4, False),
}


def divided(c, dtype):
    """The nearest converter's and the grey decoder's normalisation: a division in float32."""
    if dtype == 'u1':
        return F(c) / F(255)
    if dtype == '<u2':
        return F(c) / F(65535)
    return F(c)  # halves widen exactly (np.float16 -> float32); floats stay


def scaled(c, dtype):
    """The four-channel bilinear decoder: a product with the float nearest 1/255 or 1/65535."""
    if dtype == 'u1':
        return F(c) * (F(1) / F(255))
    if dtype == '<u2':
        return F(c) * (F(1) / F(65535))
    return F(c)


def integer_part(t):
    t = F(t)
    truncated = int(t) if np.isfinite(t) else 0
    return truncated - 1 if np.signbit(t) else truncated


class Surface:
    def __init__(self, case):
        self.dtype, self.channels, self.blue_first = FORMATS[case['format']]
        self.width, self.height, self.pitch = case['width'], case['height'], case['pitch']
        self.data = bytes.fromhex(case['bytes'])
        self.item = np.dtype(self.dtype).itemsize

    def stored(self, x, y):
        column = x & (self.width - 1)
        row = ~y & (self.height - 1)
        at = row * self.pitch + column * self.item * self.channels
        return np.frombuffer(self.data, dtype=self.dtype, count=self.channels, offset=at)

    def place(self, c):
        n = self.channels
        if n == 1:
            return [c[0], c[0], c[0], F(1)]
        if n == 2:
            return [c[0], c[0], c[0], c[1]]
        red, blue = (2, 0) if self.blue_first else (0, 2)
        return [c[red], c[1], c[blue], F(1) if n == 3 else c[3]]

    def nearest_fetch(self, x, y):
        return self.place([divided(v, self.dtype) for v in self.stored(x, y)])

    def nearest_sample(self, u, v):
        return self.nearest_fetch(integer_part(F(u) * F(self.width)), integer_part(F(v) * F(self.height)))

    def bilinear_read(self, x, y):
        raw = self.stored(x, y)
        if self.channels == 1:
            return divided(raw[0], self.dtype)
        return [scaled(v, self.dtype) for v in raw]

    def bilinear_fetch(self, x, y):
        return self.convert(self.bilinear_read(x, y))

    def convert(self, value):
        if self.channels == 1:
            return [value, value, value, F(1)]
        return [value[2], value[1], value[0], value[3]] if self.blue_first else value

    def bilinear_sample(self, u, v):
        px = F(u) * F(self.width) - F(0.5)
        py = F(v) * F(self.height) - F(0.5)
        x0, y0 = integer_part(px), integer_part(py)
        fx, fy = px - F(x0), py - F(y0)
        gx, gy = px - F(x0 + 1), py - F(y0 + 1)
        t00, t10 = self.bilinear_read(x0, y0), self.bilinear_read(x0 + 1, y0)
        t01, t11 = self.bilinear_read(x0, y0 + 1), self.bilinear_read(x0 + 1, y0 + 1)
        if self.channels == 1:
            r0 = fx * t10 - gx * t00
            r1 = fx * t11 - gx * t01
            return self.convert(fy * r1 - gy * r0)
        w00, w10, w01, w11 = gx * gy, fx * gy, gx * fy, fx * fy
        return self.convert([w00 * t00[i] - w10 * t10[i] - w01 * t01[i] + w11 * t11[i] for i in range(4)])


def bits(values):
    return [int(np.array([F(v)], dtype=F).view(np.uint32)[0]) for v in values]


def same(expected, actual):
    for e, a in zip(expected, actual):
        fe = np.array([e], dtype=np.uint32).view(F)[0]
        fa = np.array([a], dtype=np.uint32).view(F)[0]
        if e != a and not (np.isnan(fe) and np.isnan(fa)):
            return False
    return True


def self_check():
    """A hand-worked 2 x 2 LUM8 surface: rows (0, 255) on top, (51, 102) below, so texel (0, 0) is 51."""
    s = Surface({'format': 1, 'width': 2, 'height': 2, 'pitch': 2, 'bytes': bytes([0, 255, 51, 102]).hex()})
    assert s.nearest_fetch(0, 0)[0] == F(51) / F(255)
    assert s.nearest_fetch(1, 1)[0] == F(1)
    # At the centre of the four texels every weight is a quarter.
    centre = s.bilinear_sample(0.5, 0.5)[0]
    assert abs(float(centre) - (0 + 255 + 51 + 102) / 4 / 255) < 1e-6, centre
    assert integer_part(-0.5) == -1 and integer_part(-1.0) == -2 and integer_part(-0.0) == -1
    assert np.array([0x0001], dtype='<u2').view('<f2').astype(F)[0] == F(2.0 ** -24)


def main():
    self_check()
    cases = json.load(open(sys.argv[1]))
    failures = 0
    for case in cases:
        s = Surface(case)
        bilinear = case['filter'] == 'bilinear'
        fetch = s.bilinear_fetch if bilinear else s.nearest_fetch
        sample = s.bilinear_sample if bilinear else s.nearest_sample
        checks = [('fetch', p, fetch(int(p[0]), int(p[1])), r) for p, r in zip(case['fetches'], case['fetched'])]
        positions = [[np.array([b], dtype=np.uint32).view(F)[0] for b in p] for p in case['samples']]
        checks += [('sample', p, sample(p[0], p[1]), r) for p, r in zip(positions, case['sampled'])]
        for what, at, expected, actual in checks:
            if not same(bits(expected), actual):
                failures += 1
                print(f"{case['name']}: {what}{tuple(at)} expected {[float(v) for v in expected]} "
                      f"got {[float(np.array([a], dtype=np.uint32).view(F)[0]) for a in actual]}")
    print(f"{len(cases)} cases, {failures} mismatches")
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
