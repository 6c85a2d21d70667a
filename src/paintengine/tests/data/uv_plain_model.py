#!/usr/bin/env python3
"""An independent model of the UV plain stamp producer for strokes painted in the 2D view (one copy, sizes in
texture units), in single precision step by step, checked against the engine's items.

Input (one file): lines "key value..." with floats as C99 hex literals:
  seed S | brush flow flowJitter size sizeJitter | emitter spacing positionJitter rotation rotationJitter
  followPath pressure2Size pressure2Flow | lazy L | point x y t | pressure x value
  item seed time origin flow u v size angle     (the engine's items, as 32-bit words in hex)
Exit status 0 when every item matches.
"""
import ctypes
import ctypes.util
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stamp_random import Taus88, expander, f32, libm, uniform  # noqa: E402

libm.atan2f.argtypes = [ctypes.c_float, ctypes.c_float]
libm.atan2f.restype = ctypes.c_float
libm.floorf.argtypes = [ctypes.c_float]
libm.floorf.restype = ctypes.c_float

M32 = 0xFFFFFFFF


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def seed_streams_and_next(seed, count=6):
    values = expander(seed, count + 1)
    return [Taus88(values[k]) for k in range(count)], values[count]


def normal_draw(t, sigma):
    u1 = uniform(t)
    u2 = uniform(t)
    r = f32(libm.sqrtf(f32(-2.0 * f32(libm.logf(f32(1.0 - u2))))))
    a = f32(f32(6.2831855) * u1)
    return f32(f32(f32(r * f32(libm.cosf(a))) * sigma) + 0.0)


def fold(t):
    at = abs(t)
    f = f32(at - f32(libm.floorf(at)))
    x = f32(min(f, f32(1.0 - f)) - 0.25)
    x2 = f32(x * x)
    inner = f32(f32(81.605247) + f32(x2 * f32(-74.137184)))
    inner = f32(f32(-41.341702) + f32(x2 * inner))
    inner = f32(f32(6.2831855) + f32(x2 * inner))
    return f32(x * inner)


def cos_sin(a):
    turns = f32(a * f32(0.15915494))
    return fold(f32(0.5 - turns)), fold(f32(0.25 + turns))


def clamp(v, lo, hi):
    return max(lo, min(v, hi))


class Path:
    def __init__(self, points, lazy):
        self.points = points
        self.lazy = lazy
        self.lengths = [0.0]
        self.smoothed = []

    @staticmethod
    def dist(ax, ay, bx, by):
        dx = f32(bx - ax)
        dy = f32(by - ay)
        return f32(libm.sqrtf(f32(f32(dx * dx) + f32(dy * dy))))

    def pull(self, s):
        if not self.points:
            return
        if not self.smoothed:
            self.smoothed.append(tuple(self.points[0]))
        while len(self.smoothed) < len(self.points) and s >= self.lengths[-1]:
            raw = self.points[len(self.smoothed)]
            nx, ny, _ = self.smoothed[-1]
            length = self.lengths[-1]
            d = self.dist(nx, ny, raw[0], raw[1])
            if d > self.lazy:
                f = f32(f32(d - self.lazy) / d)
                nx = f32(nx + f32(f32(raw[0] - nx) * f))
                ny = f32(ny + f32(f32(raw[1] - ny) * f))
                length = f32(length + f32(d - self.lazy))
            self.lengths.append(length)
            self.smoothed.append((nx, ny, raw[2]))

    def extend(self, s):
        while len(self.lengths) < len(self.points) and s >= self.lengths[-1]:
            n = len(self.lengths)
            a, b = self.points[n - 1], self.points[n]
            self.lengths.append(f32(self.lengths[-1] + self.dist(a[0], a[1], b[0], b[1])))

    def point_at(self, s):
        s = max(s, 0.0)
        if self.lazy > 0:
            self.pull(s)
            pts = self.smoothed
        else:
            self.extend(s)
            pts = self.points
        if not pts:
            return None
        i = next((k for k, v in enumerate(self.lengths) if v > s), None)
        if i is None:
            if s != self.lengths[-1]:
                return None
            return tuple(pts[len(self.lengths) - 1])
        a, b = pts[i - 1], pts[i]
        f = f32(f32(s - self.lengths[i - 1]) / f32(self.lengths[i] - self.lengths[i - 1]))
        return tuple(f32(a[j] + f32(f32(b[j] - a[j]) * f)) for j in range(3))


def pressure_at(keys, t):
    if not keys:
        return 1.0
    if not t > keys[0][0]:
        return keys[0][1]
    if t > keys[-1][0]:
        return keys[-1][1]
    i = next(k for k, key in enumerate(keys) if not key[0] < t)
    a, b = keys[i - 1], keys[i]
    span = f32(b[0] - a[0])
    if not span > 0:
        return b[1]
    f = f32(f32(t - a[0]) / span)
    return f32(a[1] + f32(f32(b[1] - a[1]) * f))


def produce(p):
    flow, flow_jitter, size, size_jitter = p["brush"]
    spacing, position_jitter, rotation, rotation_jitter, follow, p2s, p2f = p["emitter"]
    A = clamp(flow, 0.0, 1.0)
    span_a = f32(A * clamp(flow_jitter, 0.0, 1.0))
    base_a = f32(A - span_a)
    B = max(size, 0.0)
    span_b = f32(B * clamp(size_jitter, 0.0, 1.0))
    base_b = f32(B - span_b)
    copy_seed = p["seed"]
    streams, stamp_base = seed_streams_and_next(copy_seed)
    path = Path(p["points"], p["lazy"])
    arc, count, last_size, taken = 0.0, 0, 0.0, False
    items = []
    while True:
        step = 0.0 if count == 0 else f32(spacing * last_size)
        first_position = count == 0 and not taken
        if not first_position and not (math.isfinite(step) and step > 0):
            step = f32(0.05)
        s = f32(arc + step)
        if not math.isfinite(s):
            break
        pt = path.point_at(s)
        if pt is None:
            break
        arc, taken = s, True
        fl = base_a if span_a == 0 else f32(base_a + f32(span_a * uniform(streams[0])))
        sz = base_b if span_b == 0 else f32(base_b + f32(span_b * uniform(streams[1])))
        if p2f != 0 or p2s != 0:
            pr = pressure_at(p["pressure"], pt[2])
            fl = f32(fl * f32(f32(f32(pr - 1.0) * p2f) + 1.0))
            sz = f32(sz * f32(f32(f32(pr - 1.0) * p2s) + 1.0))
        radius, theta = 0.0, 0.0
        if position_jitter != 0:
            d = normal_draw(streams[4], position_jitter)
            limit = f32(3.0 * abs(position_jitter))
            excess = max(f32(abs(d) - limit), 0.0)
            radius = f32(d + excess) if d < 0 else f32(d - excess)
            theta = f32(uniform(streams[3]) * f32(3.1415927))
        angle = rotation
        if rotation_jitter != 0:
            angle = f32(rotation + f32(rotation_jitter * f32(1.0 - f32(2.0 * uniform(streams[2])))))
        if not fl > 0 or not sz > 0:
            continue
        u, v = pt[0], pt[1]
        last_size = sz
        uv_size = sz
        if follow:
            t = f32(f32(spacing * 0.5) * last_size) if count == 0 else max(0.0, f32(arc - f32(step * 0.5)))
            q = path.point_at(t)
            if q is None:
                streams, _ = seed_streams_and_next(copy_seed)
                arc, taken = 0.0, False
                break  # the only copy made no progress in this sweep
            dx, dy = (f32(q[0] - pt[0]), f32(q[1] - pt[1])) if count == 0 else (f32(pt[0] - q[0]), f32(pt[1] - q[1]))
            if dx != 0 or dy != 0:
                angle = f32(angle + f32(libm.atan2f(dx, dy)))
        seed = (((stamp_base ^ count) & 0xFFFF) ^ ((stamp_base << 16) & M32) ^ stamp_base) & M32
        c, sn = cos_sin(theta)
        if radius != 0:
            u = f32(u + f32(f32(radius * uv_size) * c))
            v = f32(v + f32(f32(radius * uv_size) * sn))
        items.append([seed, bits(pt[2]), 0, bits(fl), bits(u), bits(v), bits(uv_size), bits(angle)])
        count += 1
    return items


def main(path):
    p = {"points": [], "pressure": [], "lazy": 0.0}
    got = []
    for line in open(path):
        w = line.split()
        if not w:
            continue
        key = w[0]
        fl = [float.fromhex(x) for x in w[1:]] if key not in ("item", "seed") else None
        if key == "seed":
            p["seed"] = int(w[1])
        elif key == "brush":
            p["brush"] = fl
        elif key == "emitter":
            p["emitter"] = fl
        elif key == "lazy":
            p["lazy"] = fl[0]
        elif key == "point":
            p["points"].append(tuple(fl))
        elif key == "pressure":
            p["pressure"].append(tuple(fl))
        elif key == "item":
            got.append([int(x, 16) for x in w[1:]])
    want = produce(p)
    if not want:
        print("the model placed no stamp")
        return 1
    if len(got) != len(want):
        print("item count", len(got), "expected", len(want))
    for i, (g, e) in enumerate(zip(got, want)):
        if g != e:
            print("item", i, "differs:", [hex(x) for x in g], "expected", [hex(x) for x in e])
            return 1
    return 0 if len(got) == len(want) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
