#!/usr/bin/python3
# The 2-bit content flag of every block of a texture, sixteen blocks to a word, from the texture's pixels as
# GL returns them in RGBA floats (missing colour channels 0, missing alpha 1). Pixels outside the texture
# read as 0 in every channel. Variant "fragment" masks the channels the format lacks and calls a block "one"
# when it equals the mask; "compute" compares the format's channels (all four for three-channel formats).
# usage: classify_blocks.py pixels.f32 width height channels offset_x offset_y blocks_w blocks_h block_size
#        variant out.u32
import sys
import numpy as np

path = sys.argv[1]
w, h, channels, ox, oy, bw, bh, bs = map(int, sys.argv[2:10])
variant, out_path = sys.argv[10], sys.argv[11]
tex = np.fromfile(path, dtype=np.float32).reshape(h, w, 4)

if variant == "fragment":
    mask = np.array([1.0, channels >= 2, channels >= 3, channels >= 4], dtype=np.float32)
    used = 4
else:
    mask = np.ones(4, dtype=np.float32)
    used = 1 if channels == 1 else (2 if channels == 2 else 4)

# The grid's pixels: texture pixel (x - ox, y - oy), zero outside.
gw, gh = bw * bs, bh * bs
grid = np.zeros((gh, gw, 4), dtype=np.float32)
x0, y0 = ox, oy
x1, y1 = min(gw, ox + w), min(gh, oy + h)
grid[y0:y1, x0:x1] = tex[: y1 - y0, : x1 - x0] * mask
grid = grid[:, :, :used]
one = mask[:used]

words_per_row = (bw + 15) // 16
words = np.zeros((bh, words_per_row), dtype=np.uint32)
for by in range(bh):
    for bx in range(bw):
        block = grid[by * bs:(by + 1) * bs, bx * bs:(bx + 1) * bs].reshape(-1, used)
        first = block[0]
        if not np.all(block == first):
            flag = 3
        elif np.all(first == 0):
            flag = 0
        elif np.all(first == one):
            flag = 1
        else:
            flag = 2
        words[by, bx // 16] |= np.uint32(flag << (2 * (bx % 16)))
words.tofile(out_path)
