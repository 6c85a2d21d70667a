"""Surfaces and the colours a bottom-left nearest sampler must read from them, made with numpy from the
decoding rules alone.

usage: sampler_reference.py <folder> <width> <height> <padding>
For every format 1..18 writes surface_<format>.bin: <height> rows of (width * bytes per pixel + padding)
bytes, the padding filled with 0xEE so that a misaddressed read shows; and expected_<format>.bin: float32
[height][width][4], the colour at sampler position (x, y), y = 0 being the last stored row.
"""
import os
import sys

import numpy as np

# value: (component kind, channels, blue first)
from convert_reference import FORMATS

STORAGE = {'u8': np.uint8, 'u16': np.uint16, 'f16': np.float16, 'f32': np.float32}  # halves as values

# Values that matter to the rules, mixed into the random ones.
SPECIAL = {
    'u8': [0, 255, 1, 128],
    'u16': [0, 65535, 1, 32768],
    'f16': [0.0, -0.0, 1.0, np.inf, -np.inf, 65504.0, 2.0 ** -24, 2.0 ** -14, -2.0],
    'f32': [0.0, -0.0, 1.0, -3.5, 1e30, np.inf, -np.inf, 1e-40],
}


def components(kind, count, rng):
    if kind in ('u8', 'u16'):
        top = 255 if kind == 'u8' else 65535
        values = rng.integers(0, top + 1, size=count).astype(STORAGE[kind])
    else:
        values = rng.normal(0.0, 4.0, size=count).astype(STORAGE[kind])
    special = np.array(SPECIAL[kind], dtype=STORAGE[kind])
    values[:len(special)] = special[:count]
    return values


def decode(stored, kind, channels, blue_first):
    """stored: [height][width][channels] -> float32 [height][width][4]."""
    if kind == 'u8':
        c = stored.astype(np.float32) / np.float32(255.0)
    elif kind == 'u16':
        c = stored.astype(np.float32) / np.float32(65535.0)
    else:
        c = stored.astype(np.float32)  # half to single is exact
    h, w = stored.shape[:2]
    out = np.empty((h, w, 4), dtype=np.float32)
    one = np.ones((h, w), dtype=np.float32)
    if channels == 1:
        out[..., 0] = out[..., 1] = out[..., 2] = c[..., 0]
        out[..., 3] = one
    elif channels == 2:
        out[..., 0] = out[..., 1] = out[..., 2] = c[..., 0]
        out[..., 3] = c[..., 1]
    else:
        red, blue = (2, 0) if blue_first else (0, 2)
        out[..., 0] = c[..., red]
        out[..., 1] = c[..., 1]
        out[..., 2] = c[..., blue]
        out[..., 3] = c[..., 3] if channels == 4 else one
    return out


def main():
    folder, width, height, padding = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    for index, (kind, channels, blue_first) in FORMATS.items():
        rng = np.random.default_rng(index * 7919)
        stored = components(kind, height * width * channels, rng).reshape(height, width, channels)
        row_bytes = stored[0].tobytes()
        pad = b'\xee' * padding
        with open(os.path.join(folder, 'surface_%d.bin' % index), 'wb') as f:
            for row in stored:
                f.write(row.tobytes() + pad)
        assert len(row_bytes) == width * channels * stored.itemsize
        # Sampler row y is stored row height - 1 - y.
        expected = decode(stored, kind, channels, blue_first)[::-1]
        with open(os.path.join(folder, 'expected_%d.bin' % index), 'wb') as f:
            f.write(np.ascontiguousarray(expected).tobytes())


if __name__ == '__main__':
    main()
