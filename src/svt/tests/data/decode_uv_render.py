#!/usr/bin/env python3
"""Decodes a UV render (RGBA8UI texels, each the packed tile address it samples) into the visibility bits of
each texture, independently of the GPU pass: prints a JSON object {slot: hex of the texture's bit block}.

Arguments: a JSON file {"width", "height", "textures": [[slot, log2TilesX, log2TilesY], ...]} and the raw
texels (height rows of width RGBA bytes, bottom row first)."""
import json
import sys

import numpy as np


def levels(lx, ly):
    """(offset, columns, rows) of each level; the block's bit count, a multiple of 64."""
    out, count = [], 0
    for i in range(min(lx, ly) + 2):
        sx, sy = max(lx - i, 0), max(ly - i, 0)
        out.append((count, 1 << sx, 1 << sy))
        count += 1 << (sx + sy)
    return out, (count + 63) // 64 * 64


def main():
    meta = json.load(open(sys.argv[1]))
    texels = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(meta["height"], meta["width"], 4).astype(np.int64)
    textures = {slot: (lx, ly) for slot, lx, ly in meta["textures"]}
    blocks = {slot: np.zeros(levels(lx, ly)[1], dtype=np.uint8) for slot, (lx, ly) in textures.items()}

    r, g, b, a = (texels[..., c].ravel() for c in range(4))
    slots = a * 16 + (b >> 4)
    for slot, (lx, ly) in textures.items():
        table, _ = levels(lx, ly)
        lod_max = min(lx, ly) + 1
        mine = slots == slot
        x, y = r[mine] & 0x7F, g[mine] & 0x7F
        left, top = (r[mine] >> 7) & 1, (g[mine] >> 7) & 1
        level = np.minimum(b[mine] & 7, lod_max)
        up = ((b[mine] >> 3) & 1).astype(bool) & (level < lod_max)

        def mark(x, y, level, left, top):
            offset = np.array([table[l][0] for l in level], dtype=np.int64)
            cols = np.array([table[l][1] for l in level], dtype=np.int64)
            rows = np.array([table[l][2] for l in level], dtype=np.int64)
            for dx, dy, needed in ((0, 0, np.ones_like(left)), (1, 0, left), (0, 1, top), (1, 1, left & top)):
                keep = needed.astype(bool)
                tx = (x[keep] - dx) % cols[keep]
                ty = (y[keep] - dy) % rows[keep]
                blocks[slot][offset[keep] + tx + ty * cols[keep]] = 1

        mark(x, y, level, left, top)
        ux, uy = x[up], y[up]
        mark(ux >> 1, uy >> 1, level[up] + 1, left[up] & (1 - (ux & 1)), top[up] & (1 - (uy & 1)))
    print(json.dumps({str(s): np.packbits(bits, bitorder="little").tobytes().hex() for s, bits in blocks.items()}))


if __name__ == "__main__":
    main()
