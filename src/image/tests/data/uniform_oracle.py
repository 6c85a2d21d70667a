#!/usr/bin/env python3
"""Whether stored samples all equal one value, by numpy: the oracle of the surface uniformity test.

  uniform_oracle.py MANIFEST.json   prints one line per case, 1 (uniform) or 0

Each case: {"file": raw rows, top row first, tightly packed; "type": "u1" | "u2" | "f2" | "f4"; "width",
"height", "channels"; "value": the float asked about}. Every sample counts; three or more channels are never
uniform, and no rows always are."""
import json, sys
import numpy as np


def stored(kind, value):
    if kind == 'u1':
        return np.uint8(int(min(max(value, 0.0), 1.0) * 255.0 + 0.5))
    if kind == 'u2':
        return np.uint16(int(min(max(value, 0.0), 1.0) * 65535.0 + 0.5))
    if kind == 'f2':
        return np.float16(value)
    return np.float32(value)


def uniform(case):
    if case['channels'] >= 3:
        return False
    a = np.fromfile(case['file'], dtype='<' + case['type'])
    return bool(np.all(a == stored(case['type'], case['value'])))


def main():
    with open(sys.argv[1]) as f:
        cases = json.load(f)
    for case in cases:
        print(1 if uniform(case) else 0)


if __name__ == '__main__':
    main()
