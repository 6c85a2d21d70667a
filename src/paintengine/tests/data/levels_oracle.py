#!/usr/bin/env python3
"""Expected pixels of the levels renderer, computed with numpy, compared with what the engine read back.

Input: one binary file of cases. Each case: a 32-byte name, 8 int32 (components, alpha mode, clamp, mask
present, pixel count N, 0, 0, 0), 19 float32 (input minimum, input maximum, gamma, output minimum, output
maximum as r g b each, then the matte background r g b a), then float32 arrays of N x 4: the content and the
mask as the program samples them, and the output read back. Tolerance: argv[2] (relative above 1).
Prints one line per failing case; exit status 1 when any fails.
"""
import struct
import sys

import numpy as np


def expected(components, mode, clamp, has_mask, levels, background, content, mask):
    inmin, inmax, gamma, outmin, outmax = (levels[i * 3:i * 3 + 3] for i in range(5))
    background = background.copy()
    matte, extract = mode == 2, mode == 1
    if components == 1:
        # no alpha to matte by; extracting it means a white matte whose alpha extraction copies
        if mode == 1:
            matte, background = True, np.ones(4, np.float32)
        else:
            matte = False
    elif components == 2 and mode == 2:
        background = np.array([background[:3].mean(), 1.0, background[2], background[3]], np.float32)
    if components < 4:
        colour_at, alpha_at = [0], 1
        inmin, inmax, gamma, outmin, outmax = (np.array([v.mean()]) for v in (inmin, inmax, gamma, outmin, outmax))
    else:
        colour_at, alpha_at = [0, 1, 2], 3
    d = content.astype(np.float64)
    if matte:
        a = d[:, alpha_at:alpha_at + 1]
        d = background[None, :] * (1 - a) + d * a
        d[:, alpha_at] = 1.0
    if extract:
        d[:, colour_at] = d[:, alpha_at:alpha_at + 1]
        d[:, alpha_at] = 1.0
    x = d[:, colour_at]
    span = inmax - inmin
    with np.errstate(divide="ignore", invalid="ignore"):
        r = np.where(span == 0, (x >= inmin).astype(np.float64), (x - inmin) / np.where(span == 0, 1, span))
    if np.any(gamma != 1.0):
        r = np.sign(r) * np.abs(r) ** gamma
    if clamp == 1:
        r = np.clip(r, 0.0, 1.0)
    r = r * (outmax - outmin) + outmin
    if has_mask:
        m = mask[:, 0:1]
        r = x * (1 - m) + r * m
    out = d.copy()
    out[:, colour_at] = r
    return out


def main():
    data = open(sys.argv[1], "rb").read()
    tol = float(sys.argv[2])
    pos, failures, count = 0, 0, 0
    while pos < len(data):
        name = data[pos:pos + 32].rstrip(b"\0").decode()
        pos += 32
        components, mode, clamp, has_mask, n, _, _, _ = struct.unpack_from("<8i", data, pos)
        pos += 32
        params = np.frombuffer(data, np.float32, 19, pos).astype(np.float64)
        pos += 19 * 4
        arrays = []
        for _ in range(3):
            arrays.append(np.frombuffer(data, np.float32, n * 4, pos).reshape(n, 4))
            pos += n * 16
        content, mask, got = arrays
        want = expected(components, mode, clamp, has_mask, params[:15], params[15:], content, mask)
        stored = components
        diff = np.abs(got[:, :stored] - want[:, :stored]) / np.maximum(1.0, np.abs(want[:, :stored]))
        bad = ~(diff <= tol)
        count += 1
        if bad.any():
            failures += 1
            i, c = np.argwhere(bad)[0]
            print(f"{name}: {int(bad.sum())} values differ; first pixel {i} component {c}: "
                  f"got {got[i, c]} want {want[i, c]} (content {content[i].tolist()}, mask {mask[i, 0]})")
    if count == 0:
        print("no cases")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
