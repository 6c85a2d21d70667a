#!/usr/bin/env python3
"""Expected texels of a two-layer stack, computed with numpy from the blend node's equations.

Input (argv[1], JSON): "lower" {"colour": [r, g, b, a], "opacity": o}: the lower paint layer's one action at
Normal 1 under its layer at Normal o; "actions": [[r, g, b, a, opacity], ...]: the upper layer's actions, each
at Normal over its input; "cases": [{"mode": m or null (no entry for the channel), "opacity": o, "mask": 0 or 1
(the value an empty mask stack gives), "enabled": bool}, ...].
Output (stdout, JSON): per case {"colour": [4 bytes], "grey": [grey byte, alpha byte]}.

Every node stores 8 bits per component, so each node's result is rounded to 1/255 before the next reads it.
A uniform colour in a grey channel is the mean of its colour components with its alpha.
"""
import json
import sys

import numpy as np

DISABLE, REPLACE, NORMAL, MULTIPLY, PASSTHRU = 0, 1, 2, 4, 25


def stored(v):
    return np.round(np.clip(v, 0.0, 1.0) * 255.0) / 255.0


def as_channel(rgba, grey):
    rgba = np.asarray(rgba, dtype=np.float64)
    if grey:
        return np.array([rgba[:3].mean(), rgba[3]])
    return rgba


def alpha_blend(d, s, opacity, equation):
    """Straight-alpha compositing of s over d: the colour of the mode where both are, each alone elsewhere."""
    srca = s[-1] * opacity
    dsta = d[-1]
    resa = srca + (1.0 - srca) * dsta
    if resa == 0.0:
        return np.zeros_like(d)
    sc, dc = s[:-1], d[:-1]
    eq = np.clip(equation(sc, dc), 0.0, 1.0)
    c = (eq * srca * dsta + dc * (resa - srca) + sc * (resa - dsta)) / resa
    return np.append(c, resa)


def mix(d, s, opacity):
    return d + (s - d) * opacity


def blend(mode, d, s, opacity):
    if mode == NORMAL:
        return stored(alpha_blend(d, s, opacity, lambda sc, dc: sc))
    if mode == MULTIPLY:
        return stored(alpha_blend(d, s, opacity, lambda sc, dc: sc * dc))
    if mode in (REPLACE, PASSTHRU):
        return stored(mix(d, s, opacity))
    raise ValueError(mode)


def stack(spec, case, grey):
    empty = np.zeros(2 if grey else 4)
    lower = spec["lower"]
    lower_content = blend(NORMAL, empty, stored(as_channel(lower["colour"], grey)), 1.0)
    below = blend(NORMAL, empty, lower_content, lower["opacity"])
    mode = case["mode"]
    if not case["enabled"] or mode is None or mode == DISABLE:
        return below
    content = below if mode == PASSTHRU else empty
    for r, g, b, a, opacity in spec["actions"]:
        content = blend(NORMAL, content, stored(as_channel([r, g, b, a], grey)), opacity)
    return blend(mode, below, content, case["opacity"] * case["mask"])


def main():
    with open(sys.argv[1]) as f:
        spec = json.load(f)
    out = []
    for case in spec["cases"]:
        colour = np.round(stack(spec, case, False) * 255.0).astype(int).tolist()
        grey = np.round(stack(spec, case, True) * 255.0).astype(int).tolist()
        out.append({"colour": colour, "grey": grey})
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
