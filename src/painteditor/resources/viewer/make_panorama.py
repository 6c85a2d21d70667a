#!/usr/bin/env python3
"""Writes panorama.hdr, the viewer's default environment: a small equirectangular sky (blue zenith, bright
horizon, a warm sun, a grey ground) as a flat Radiance RGBE file. Usage: make_panorama.py [OUTPUT]"""
import math, sys

WIDTH, HEIGHT = 128, 64


def rgbe(r, g, b):
    top = max(r, g, b)
    if top < 1e-32:
        return bytes((0, 0, 0, 0))
    mantissa, exponent = math.frexp(top)
    scale = mantissa * 256.0 / top
    return bytes((int(r * scale), int(g * scale), int(b * scale), exponent + 128))


def sky(u, v):
    # v: 0 at the zenith, 1 at the nadir; u: 0..1 around the horizon.
    elevation = (0.5 - v) * math.pi
    if elevation < 0:
        fade = min(1.0, -elevation * 4)
        return tuple(0.35 * (1 - fade) + 0.18 * fade for _ in range(3))
    t = elevation / (math.pi / 2)
    r, g, b = 0.9 - 0.65 * t, 0.95 - 0.5 * t, 1.0 - 0.15 * t
    # The sun, 30 degrees up at a quarter turn.
    sun_u, sun_elevation = 0.25, math.radians(30)
    d_azimuth = (u - sun_u) * 2 * math.pi
    cos_angle = (math.sin(elevation) * math.sin(sun_elevation)
                 + math.cos(elevation) * math.cos(sun_elevation) * math.cos(d_azimuth))
    glow = max(0.0, cos_angle) ** 64
    return r + 12 * glow, g + 10 * glow, b + 7 * glow


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'panorama.hdr'
    with open(out, 'wb') as f:
        f.write(b'#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n' % (HEIGHT, WIDTH))
        for y in range(HEIGHT):
            for x in range(WIDTH):
                f.write(rgbe(*sky((x + 0.5) / WIDTH, (y + 0.5) / HEIGHT)))


if __name__ == '__main__':
    main()
