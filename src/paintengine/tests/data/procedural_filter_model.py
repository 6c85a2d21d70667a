#!/usr/bin/python3
# Expected texels of procedural filter results, from the material engine's documented node definitions and the
# standard sRGB curve, with numpy; independent of the engine's code. Texels are written as float32 RGBA, GL row 0
# (the bottom of the image as the graph draws it) first.
#
# noise W H SEED out.f32
#     a grey noise output (one byte per pixel) written into an RGBA channel: the graph draws row 0 at the top,
#     the channel holds row 0 at the bottom, so GL row r is graph row H - 1 - r; alpha 1.
# components below.u8 W H out.f32
#     a grey graph that echoes its image input, rendered once per component of the RGBA8 image below (stored
#     GL row 0 first) and merged: red, green and blue go to the graph sRGB-encoded and come back decoded, alpha
#     as it is; every step stores 8 bits.
# alpha alpha.u8 W H HARDNESS out.f32
#     a source whose colour is the shape node at hardness HARDNESS drawn at W/2 x H/2 (8 bits, its rows as the
#     graph draws them) and whose alpha is the one-byte W x H image given: the colour is doubled bilinearly
#     (clamped edges) to the alpha's size and kept in the graph's encoding; the alpha is taken as it is.
import sys

import numpy as np

M32 = 0xFFFFFFFF


def noise(w, h, seed):
    y, x = np.mgrid[0:h, 0:w].astype(np.uint64)
    v = ((x * 0x8DA6B343) & M32) ^ ((y * 0xD8163841) & M32) ^ ((seed * 0xCB1AB31F) & M32)
    v ^= v >> 16
    v = (v * 0x7FEB352D) & M32
    v ^= v >> 15
    v = (v * 0x846CA68B) & M32
    v ^= v >> 16
    return v.astype(np.float64) / M32


def q8(c):
    return np.round(np.clip(c, 0.0, 1.0) * 255.0) / 255.0


def to_srgb(c):
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, 12.92 * c, 1.055 * np.power(c, 1.0 / 2.4) - 0.055)


def to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, np.power((c + 0.055) / 1.055, 2.4))


def shape(w, h, hardness):
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    u, v = (x + 0.5) / w, (y + 0.5) / h
    r = 2.0 * np.sqrt((u - 0.5) ** 2 + (v - 0.5) ** 2)
    return np.where(r <= hardness, 1.0, np.where(r >= 1.0, 0.0, (1.0 - r) / (1.0 - hardness)))


def bilinear(src, tw, th):
    h, w = src.shape

    def axis(n_src, n_dst):
        c = (np.arange(n_dst) + 0.5) / n_dst * n_src - 0.5
        i0 = np.floor(c).astype(np.int64)
        return np.clip(i0, 0, n_src - 1), np.clip(i0 + 1, 0, n_src - 1), c - i0

    x0, x1, fx = axis(w, tw)
    y0, y1, fy = axis(h, th)
    fx, fy = fx[None, :], fy[:, None]
    top = src[y0][:, x0] * (1 - fx) + src[y0][:, x1] * fx
    bottom = src[y1][:, x0] * (1 - fx) + src[y1][:, x1] * fx
    return top * (1 - fy) + bottom * fy


def main():
    mode = sys.argv[1]
    if mode == "noise":
        w, h, seed, out = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
        grey = q8(noise(w, h, seed))[::-1]
        rgba = np.stack([grey, grey, grey, np.ones_like(grey)], axis=-1)
    elif mode == "components":
        src, w, h, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
        below = np.fromfile(src, dtype=np.uint8).reshape(h, w, 4).astype(np.float64) / 255.0
        colour = q8(to_linear(q8(to_srgb(below[..., :3]))))
        rgba = np.concatenate([colour, below[..., 3:]], axis=-1)
    elif mode == "alpha":
        src, w, h, hardness, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
        alpha = np.fromfile(src, dtype=np.uint8).reshape(h, w).astype(np.float64) / 255.0
        grey = q8(bilinear(q8(shape(w // 2, h // 2, hardness)), w, h))
        rgba = np.stack([grey, grey, grey, alpha], axis=-1)
    else:
        raise SystemExit("unknown mode " + mode)
    rgba.astype(np.float32).tofile(out)


main()
