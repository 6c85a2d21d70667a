"""Reference light rays and irradiance matrices of a panorama, written from the algorithm's description alone.

usage:
  environment_reference.py mt                                   prints the 10,000th MT19937 output of seed 5489
  environment_reference.py rays <env.bin> <W> <H> <count> <scalar|dpps> <out.bin>
  environment_reference.py irradiance <env.bin> <W> <H> <out.bin>
env.bin holds float32 r, g, b, a per pixel, rows from row 0 on. rays writes float32 x, y, z, weight per ray in the
final order; irradiance writes the three 4x4 matrices (red, green, blue) row by row as float64.
"""
import math
import sys

import numpy as np

F = np.float32
PI = F(3.1415927)


class MT19937:
    """The 32-bit Mersenne Twister of Matsumoto and Nishimura, standard parameters."""

    def __init__(self, seed=5489):
        self.mt = [0] * 624
        self.mt[0] = seed
        for i in range(1, 624):
            self.mt[i] = (1812433253 * (self.mt[i - 1] ^ (self.mt[i - 1] >> 30)) + i) & 0xFFFFFFFF
        self.index = 624

    def _twist(self):
        for i in range(624):
            y = (self.mt[i] & 0x80000000) | (self.mt[(i + 1) % 624] & 0x7FFFFFFF)
            v = self.mt[(i + 397) % 624] ^ (y >> 1)
            if y & 1:
                v ^= 0x9908B0DF
            self.mt[i] = v
        self.index = 0

    def next(self):
        if self.index >= 624:
            self._twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y


def sin32(a):
    return F(math.sin(float(a)))


def cos32(a):
    return F(math.cos(float(a)))


def uniform(rng):
    while True:
        u = F(rng.next()) * F(2.0 ** -32)
        if u < F(1.0):
            return u


def rays(env, count, dpps):
    h, w = env.shape[0], env.shape[1]
    lum = np.zeros((h, w), dtype=F)
    for y in range(h):
        weight = sin32(((F(y) + F(0.5)) / F(h)) * PI)
        for x in range(w):
            r, g, b = env[y, x, 0], env[y, x, 1], env[y, x, 2]
            lum[y, x] = ((r + g) + b) * weight
    sat = np.zeros((h + 1, w + 1), dtype=F)
    for y in range(1, h + 1):
        for x in range(1, w + 1):
            sat[y, x] = ((sat[y, x - 1] + sat[y - 1, x]) - sat[y - 1, x - 1]) + lum[y - 1, x - 1]

    def box(x0, y0, x1, y1):
        return ((sat[y1, x1] + sat[y0, x0]) - sat[y0, x1]) - sat[y1, x0]

    rng = MT19937()
    index = {}
    out = []
    phi_step = (PI / F(w)) * F(2.0)
    theta_step = PI / F(h)
    draws = 0
    while draws < 10 * count and len(out) < count:
        draws += 1
        x0, y0, x1, y1 = 0, 0, w, h
        while not (x1 - x0 == 1 and y1 - y0 == 1):
            if x1 - x0 > y1 - y0:
                m = (x0 + x1) // 2
                first, second = box(x0, y0, m, y1), box(m, y0, x1, y1)
                take = first > uniform(rng) * (first + second)
                x0, x1 = (x0, m) if take else (m, x1)
            else:
                m = (y0 + y1) // 2
                first, second = box(x0, y0, x1, m), box(x0, m, x1, y1)
                take = first > uniform(rng) * (first + second)
                y0, y1 = (y0, m) if take else (m, y1)
        key = (x0, y0)
        if key in index:
            out[index[key]][3] += F(1.0)
            continue
        index[key] = len(out)
        phi = (F(x0) + F(0.5)) * phi_step
        theta = (F(y0) + F(0.5)) * theta_step
        st = sin32(theta)
        out.append([cos32(phi) * st, cos32(theta), sin32(phi) * st, F(1.0)])

    def dot(a, b):
        px, py, pz = a[0] * b[0], a[1] * b[1], a[2] * b[2]
        return (px + py) + pz if dpps else px + (py + pz)

    scores = []
    for i, a in enumerate(out):
        s = F(0.0)
        for b in out:
            s = s + b[3] * dot(a, b)
        scores.append((s, i))
    scores.sort()
    return [out[i] for _, i in reversed(scores)]


def irradiance(env):
    """The projection in float64 with the pixels' own angles (row 0 on the pole)."""
    h, w = env.shape[0], env.shape[1]
    theta = (np.arange(h) * (math.pi / h))[:, None]
    phi = (np.arange(w) * (2 * math.pi / w))[None, :]
    x = np.cos(phi) * np.sin(theta)
    y = np.sin(phi) * np.sin(theta)
    z = np.cos(theta) * np.ones_like(phi)
    weight = np.sin(theta) * (2 * math.pi / (w * h)) * np.ones_like(phi)
    basis = [np.ones_like(x), y, z, x, x * y, y * z, x * z, 3 * z * z - 1, x * x - y * y]
    consts = [0.282095, 0.488603, 0.488603, 0.488603, 1.092548, 1.092548, 1.092548, 0.315392, 0.546274]
    c1, c2, c3, c4, c5 = 0.429043, 0.511664, 0.743125, 0.886227, 0.2477083
    mats = []
    for c in range(3):
        col = env[:, :, c].astype(np.float64) * weight
        l00, l1m1, l10, l11, l2m2, l2m1, l21, l20, l22 = [k * np.sum(b * col) for k, b in zip(consts, basis)]
        mats.append([[c1 * l22, c1 * l2m2, c1 * l21, c2 * l11],
                     [c1 * l2m2, -c1 * l22, c1 * l2m1, c2 * l1m1],
                     [c1 * l21, c1 * l2m1, c3 * l20, c2 * l10],
                     [c2 * l11, c2 * l1m1, c2 * l10, c4 * l00 - c5 * l20]])
    return np.array(mats, dtype=np.float64)


def load(path, w, h):
    return np.fromfile(path, dtype=F).reshape(h, w, 4)


def main():
    mode = sys.argv[1]
    if mode == 'mt':
        rng = MT19937()
        for _ in range(9999):
            rng.next()
        print(rng.next())
    elif mode == 'rays':
        env = load(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        result = rays(env, int(sys.argv[5]), sys.argv[6] == 'dpps')
        np.array(result, dtype=F).reshape(-1, 4).tofile(sys.argv[7])
    elif mode == 'irradiance':
        env = load(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        irradiance(env).tofile(sys.argv[5])


if __name__ == '__main__':
    main()
