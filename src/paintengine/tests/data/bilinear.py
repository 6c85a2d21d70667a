#!/usr/bin/python3
# One pass of GL bilinear filtering with clamped edges: a source of float RGBA pixels (row 0 first) drawn
# over a target of another size, each target texel sampling at its centre. Independent of the engine's code.
# usage: bilinear.py source.f32 width height target_width target_height out.f32
import sys
import numpy as np

src_path, w, h, tw, th, out_path = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
src = np.fromfile(src_path, dtype=np.float32).reshape(h, w, 4).astype(np.float64)


def axis(n_src, n_dst):
    u = (np.arange(n_dst) + 0.5) / n_dst * n_src - 0.5
    i0 = np.floor(u).astype(np.int64)
    f = u - i0
    return np.clip(i0, 0, n_src - 1), np.clip(i0 + 1, 0, n_src - 1), f


x0, x1, fx = axis(w, tw)
y0, y1, fy = axis(h, th)
fx = fx[None, :, None]
fy = fy[:, None, None]
top = src[y0][:, x0] * (1 - fx) + src[y0][:, x1] * fx
bottom = src[y1][:, x0] * (1 - fx) + src[y1][:, x1] * fx
out = top * (1 - fy) + bottom * fy
out.astype(np.float32).tofile(out_path)
