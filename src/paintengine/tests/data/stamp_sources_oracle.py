#!/usr/bin/python3
"""Lays unturned point stamps with their colour, transparency and stencil sources over a background in numpy
and compares the result with an RGBA32F read-back.

The description file holds:
  size W H                      the target, W x H texels
  background R G B A
  pixels PATH                   the read-back, W x H x 4 little-endian float32, row 0 first
  mode over|replace
  colour uniform R G B | colour image PATH w h        (w x h x 4 float32, premultiplied)
  projected 0|1                 the uniform colour is projected: transparent outside the projected unit square
  trans uniform A | trans image PATH w h              (w x h float32)
  stencil none | stencil image PATH w h               (w x h float32, looked up at the projected position)
  projection M0 .. M15          (any number, column-major 4 x 4 over the surface position (u, v, 0, 1))
  stamp U V S OPACITY P         (S a fraction of W on both axes; P the stamp's projection)
  meshstamp X0 Y0 SCALE FLOW    a mesh stamp over a mesh whose world positions are its UVs: stamp coordinates
                                SCALE (u - X0, v - Y0)

A stamp covers the texels whose centres lie in its square; at a texel centre the stamp coordinates are its
place in the square (0 to 1). t = OPACITY x transparency(stamp coordinates) x stencil(projected position).
Over: c = colour(stamp coordinates), rgb' = c.rgb t + rgb (1 - c.a t), a' = c.a t + a (1 - c.a t).
Replace: c is the bilinear mix of the four nearest texels with smoothstep(g, 1 - g, f) weights, g from the
map's magnification, and every channel becomes c t + d (1 - t). Mesh stamps leave out empty texels (x = 1,
w = 0) and renormalise the mix; where all four are empty, t = 0.
Texels within a texel of a stamp's edge, and those whose map lookups fall within a texel of a map's edge or
of the projected square's edge, are not compared.
"""
import sys

import numpy as np

TOLERANCE = 2e-4


def bilinear(img, s, t):
    """Samples img (h x w x k) at normalised (s, t) arrays with linear weights; also returns whether each
    lookup keeps a texel away from the map's edges."""
    h, w = img.shape[:2]
    px, py = s * w - 0.5, t * h - 0.5
    ix, iy = np.floor(px).astype(int), np.floor(py).astype(int)
    fx, fy = px - ix, py - iy
    safe = (px >= 0.5) & (py >= 0.5) & (px <= w - 1.5) & (py <= h - 1.5)
    return mix4(img, ix, iy, fx, fy), safe


def mix4(img, ix, iy, fx, fy):
    h, w = img.shape[:2]
    x0, x1 = np.clip(ix, 0, w - 1), np.clip(ix + 1, 0, w - 1)
    y0, y1 = np.clip(iy, 0, h - 1), np.clip(iy + 1, 0, h - 1)
    fx, fy = fx[..., None], fy[..., None]
    top = img[y0, x0] * (1 - fx) + img[y0, x1] * fx
    bottom = img[y1, x0] * (1 - fx) + img[y1, x1] * fx
    return top * (1 - fy) + bottom * fy


def smoothstep(e0, e1, x):
    if e0 == e1:
        return np.where(x < e0, 0.0, 1.0)
    k = np.clip((x - e0) / (e1 - e0), 0, 1)
    return k * k * (3 - 2 * k)


def replace_fetch(img, s, t, texels_per_pixel, mesh):
    """The mix and whether each lookup is safe; for mesh stamps also the mixed weight W."""
    h, w = img.shape[:2]
    px, py = s * w - 0.5, t * h - 0.5
    ix, iy = np.floor(px).astype(int), np.floor(py).astype(int)
    g = min(max(texels_per_pixel - 0.25, 0.0), 0.5)
    fx, fy = smoothstep(g, 1 - g, px - ix), smoothstep(g, 1 - g, py - iy)
    safe = (ix >= 0) & (iy >= 0) & (ix + 1 <= w - 1) & (iy + 1 <= h - 1)
    # Steps sit at f = 0.5 when the map is magnified that far: a lookup there may go either way.
    if g == 0.5:
        safe &= (np.abs(px - ix - 0.5) > 1e-3) & (np.abs(py - iy - 0.5) > 1e-3)
    if not mesh:
        return mix4(img, ix, iy, fx, fy), safe, None
    weight = (~((img[..., 0] == 1) & (img[..., 3] == 0))).astype(np.float64)[..., None]
    total = mix4(weight, ix, iy, fx, fy)
    mixed = mix4(img * weight, ix, iy, fx, fy)
    c = np.where(total > 0, mixed / np.where(total > 0, total, 1), 0)
    return c, safe, total[..., 0]


def load(path, w, h, k):
    a = np.fromfile(path, dtype="<f4").reshape(h, w, k)
    return a.astype(np.float64)


def main(path):
    projections, stamps = [], []
    colour = trans = stencil = None
    projected = False
    for line in open(path):
        word, *rest = line.split()
        if word == "size":
            W, H = int(rest[0]), int(rest[1])
        elif word == "background":
            background = np.array([float(v) for v in rest])
        elif word == "pixels":
            pixels = rest[0]
        elif word == "mode":
            mode = rest[0]
        elif word == "colour":
            colour = (np.array([float(v) for v in rest[1:4]] + [1.0]) if rest[0] == "uniform"
                      else load(rest[1], int(rest[2]), int(rest[3]), 4))
        elif word == "projected":
            projected = rest[0] == "1"
        elif word == "trans":
            trans = (float(rest[1]) if rest[0] == "uniform" else load(rest[1], int(rest[2]), int(rest[3]), 1))
        elif word == "stencil":
            stencil = None if rest[0] == "none" else load(rest[1], int(rest[2]), int(rest[3]), 1)
        elif word == "projection":
            projections.append(np.array([float(v) for v in rest]).reshape(4, 4).T)
        elif word == "stamp":
            u, v, s, opacity = (float(x) for x in rest[:4])
            stamps.append((u * W - s * W / 2, v * H - s * W / 2, s * W, opacity, int(rest[4]), False))
        elif word == "meshstamp":
            x0, y0, scale, flow = (float(x) for x in rest[:4])
            stamps.append((x0 * W, y0 * H, W / scale, flow, 0, True))

    got = load(pixels, W, H, 4)
    cx, cy = np.meshgrid(np.arange(W) + 0.5, np.arange(H) + 0.5)
    out = np.tile(background, (H, W, 1))
    checked = np.ones((H, W), bool)
    covered = np.zeros((H, W), bool)
    for x0, y0, side, opacity, p, mesh in stamps:
        su, sv = (cx - x0) / side, (cy - y0) / side
        inside = (su >= 0) & (su < 1) & (sv >= 0) & (sv < 1)
        near = (cx > x0 - 1) & (cx < x0 + side + 1) & (cy > y0 - 1) & (cy < y0 + side + 1)
        near &= ~((cx > x0 + 1) & (cx < x0 + side - 1) & (cy > y0 + 1) & (cy < y0 + side - 1))
        checked &= ~near
        safe = np.ones((H, W), bool)

        t = np.full((H, W), opacity)
        if isinstance(trans, np.ndarray):
            value, ok = bilinear(trans, su, sv)
            t = t * value[..., 0]
            safe &= ok
        elif trans is not None:
            t = t * trans
        if projections:
            m = projections[p]
            q = m @ np.stack([cx / W, cy / H, np.zeros_like(cx), np.ones_like(cx)]).reshape(4, -1)
            pu, pv = (q[0] / q[3]).reshape(H, W), (q[1] / q[3]).reshape(H, W)
        if stencil is not None:
            value, ok = bilinear(stencil, pu, pv)
            t = t * value[..., 0]
            safe &= ok

        if isinstance(colour, np.ndarray) and colour.ndim == 3:
            if mode == "replace":
                c, ok, total = replace_fetch(colour, su, sv, colour.shape[1] / side, mesh)
                if total is not None:
                    t = np.where(total > 0, t, 0.0)
            else:
                c, ok = bilinear(colour, su, sv)
            safe &= ok
        else:
            c = np.tile(colour, (H, W, 1))
            if projected:
                outside = (pu < 0) | (pu > 1) | (pv < 0) | (pv > 1)
                c[outside] = 0
                edge = 1.0 / W
                safe &= ~((np.abs(pu) < edge * 4) | (np.abs(pu - 1) < edge * 4) | (np.abs(pv) < edge * 4)
                          | (np.abs(pv - 1) < edge * 4))
        checked &= ~(inside & ~safe)
        covered |= inside

        t = np.where(inside, t, 0.0)[..., None]
        if mode == "replace":
            out = c * t + out * (1 - t)
        else:
            a = c[..., 3:4] * t
            out = np.concatenate([c[..., :3] * t + out[..., :3] * (1 - a), a + out[..., 3:4] * (1 - a)], axis=2)

    diff = np.abs(got - out).max(axis=2)
    bad = checked & (diff > TOLERANCE)
    if bad.any():
        ys, xs = np.nonzero(bad)
        y, x = ys[0], xs[0]
        print(f"{bad.sum()} texels differ; first at ({x}, {y}): got {got[y, x]}, want {out[y, x]}")
        return 1
    if (checked & covered).sum() < 32:
        print(f"only {(checked & covered).sum()} stamped texels compared")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
