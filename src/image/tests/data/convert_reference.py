"""Reference pixel-format conversion in numpy, written from the component and channel rules alone.

usage: convert_reference.py <folder> <width> <height>
Reads src_<format>.bin (tight rows) for every format 1..18 and writes dst_<from>_<to>.bin for every pair.
"""
import os
import sys

import numpy as np

# value: (component kind, channels, blue first)
FORMATS = {
    1: ('u8', 1, False), 2: ('u8', 2, False), 3: ('u8', 3, False), 4: ('u8', 3, True),
    5: ('u8', 4, False), 6: ('u8', 4, True),
    7: ('u16', 1, False), 8: ('u16', 2, False), 9: ('u16', 3, False), 10: ('u16', 4, False),
    11: ('f16', 1, False), 12: ('f16', 2, False), 13: ('f16', 3, False), 14: ('f16', 4, False),
    15: ('f32', 1, False), 16: ('f32', 2, False), 17: ('f32', 3, False), 18: ('f32', 4, False),
}
STORAGE = {'u8': np.uint8, 'u16': np.uint16, 'f16': np.uint16, 'f32': np.float32}
F32 = np.float32


def truncated_half(values):
    bits = values.astype(F32).view(np.uint32)
    return (((bits >> 16) & 0xC000) | ((bits >> 13) & 0x3FFF)).astype(np.uint16)


def half_value(bits):
    return bits.astype(np.uint16).view(np.float16).astype(np.float64)


def float_to_half(values):
    """Round to nearest, ties away from zero; NaN -> 0x7E00 with sign; >= 65520 -> infinity."""
    f = values.astype(F32)
    with np.errstate(over='ignore', invalid='ignore'):
        nearest = f.astype(np.float16)  # ties to even
    bits = nearest.view(np.uint16).astype(np.int64)
    exact = f.astype(np.float64)
    got = nearest.astype(np.float64)
    finite = np.isfinite(exact) & np.isfinite(got)
    # The other neighbour, one pattern step further from zero; a tie takes it.
    away = np.where(np.abs(exact) > np.abs(got), bits + 1, bits)
    toward = np.where(np.abs(exact) > np.abs(got), bits, bits - 1)
    with np.errstate(over='ignore', invalid='ignore'):
        lo = half_value(np.clip(toward, 0, 0xFFFF))
        hi = half_value(np.clip(away, 0, 0xFFFF))
        tie = finite & (exact != got) & (np.abs(np.abs(exact) - np.abs(lo)) == np.abs(np.abs(hi) - np.abs(exact)))
    bits = np.where(tie, away, bits)
    sign = (f.view(np.uint32) >> 16) & 0x8000
    bits = np.where(np.isnan(f), 0x7E00 | sign, bits)
    return bits.astype(np.uint16)


def clamp01(f):
    f = np.where(np.isnan(f), F32(0), f)
    return np.clip(f, F32(0), F32(1)).astype(F32)


def half_floor(bits, scale, top):
    """floor(value x scale) for positive halves below 1; 0 for zero and negative, top from 1.0 up (+inf, +NaN)."""
    v = half_value(bits)
    with np.errstate(invalid='ignore'):
        out = np.floor(np.nan_to_num(v, nan=0.0, posinf=0.0, neginf=0.0) * scale)
    out = np.where((bits & 0x8000) != 0, 0, out)
    out = np.where((bits & 0x7FFF) == 0, 0, out)
    out = np.where(((bits & 0x8000) == 0) & (bits >= 0x3C00), top, out)
    return out


def convert_type(values, src, dst):
    if src == dst:
        return values
    if src == 'u8':
        s = values.astype(np.uint32)
        if dst == 'u16':
            return (s * 257).astype(np.uint16)
        if dst == 'f16':
            return truncated_half(s.astype(F32) * F32(0.003921569))
        return (s.astype(F32) / F32(255)).astype(F32)
    if src == 'u16':
        s = values.astype(np.uint32)
        if dst == 'u8':
            return (s >> 8).astype(np.uint8)
        if dst == 'f16':
            return truncated_half(np.where(s == 1, 0, s).astype(F32) * F32(1.5259022e-5))
        return (s.astype(F32) / F32(65535)).astype(F32)
    if src == 'f16':
        if dst == 'u8':
            return half_floor(values, 256.0, 255).astype(np.uint8)
        if dst == 'u16':
            return half_floor(values, 65536.0, 65535).astype(np.uint16)
        return values.view(np.float16).astype(F32)
    # f32
    with np.errstate(invalid='ignore', over='ignore'):
        if dst == 'u8':
            return (clamp01(values) * F32(255) + F32(0.5)).astype(np.int32).astype(np.uint8)
        if dst == 'u16':
            return (clamp01(values) * F32(65535) + F32(0.5)).astype(np.int32).astype(np.uint16)
        return float_to_half(values)


def opaque(kind):
    return {'u8': np.uint8(255), 'u16': np.uint16(65535), 'f16': np.uint16(0x3C00), 'f32': F32(1)}[kind]


def mean(c0, c1, c2, kind):
    if kind == 'u8':
        s = c0.astype(np.uint32) + c1 + c2
        return ((s * 21845 + 32000) >> 16).astype(np.uint8)
    if kind == 'u16':
        return ((c0.astype(np.uint32) + c1 + c2 + 1) // 3).astype(np.uint16)
    if kind == 'f32':
        with np.errstate(invalid='ignore', over='ignore'):
            return ((c0 + c1) + c2) * F32(0.33333334)
    h = lambda b: b.view(np.float16).astype(F32)
    with np.errstate(invalid='ignore', over='ignore'):
        return float_to_half(((h(c1) + h(c0)) + h(c2)) * F32(0.33333334))


def convert_channels(px, kind, n):
    """px: (pixels, channels) in storage order."""
    m = px.shape[1]
    if m == n:
        return px
    full = np.full(px.shape[0], opaque(kind), dtype=px.dtype)
    L = px[:, 0]
    if n == 1:
        return (L if m == 2 else mean(px[:, 0], px[:, 1], px[:, 2], kind))[:, None]
    if n == 2:
        lum = L if m == 1 else mean(px[:, 0], px[:, 1], px[:, 2], kind)
        return np.stack([lum, px[:, 3] if m == 4 else full], axis=1)
    if n == 3:
        return np.stack([L, L, L], axis=1) if m < 3 else px[:, :3]
    if m < 3:
        return np.stack([L, L, L, px[:, 1] if m == 2 else full], axis=1)
    return np.concatenate([px, full[:, None]], axis=1)


def convert(data, src, dst):
    sk, sc, sbgr = FORMATS[src]
    dk, dc, dbgr = FORMATS[dst]
    px = np.frombuffer(data, dtype=STORAGE[sk]).reshape(-1, sc).copy()
    if sbgr and not dbgr:
        px = px[:, [2, 1, 0] + ([3] if sc == 4 else [])]
    px = convert_type(px, sk, dk)
    px = convert_channels(px, dk, dc)
    if dbgr and not sbgr:
        px = px[:, [2, 1, 0] + ([3] if dc == 4 else [])]
    return np.ascontiguousarray(px.astype(STORAGE[dk])).tobytes()


def main():
    folder = sys.argv[1]
    for src in FORMATS:
        with open(os.path.join(folder, 'src_%d.bin' % src), 'rb') as f:
            data = f.read()
        for dst in FORMATS:
            with open(os.path.join(folder, 'dst_%d_%d.bin' % (src, dst)), 'wb') as f:
                f.write(convert(data, src, dst))


if __name__ == '__main__':
    main()
