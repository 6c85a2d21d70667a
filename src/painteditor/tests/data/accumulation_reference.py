"""The output of the temporal accumulation after each frame, written from its description alone: the running
mean of the first 64 frames, then an exponential moving average of weight 1/64.

usage: accumulation_reference.py <v0,v1,...>   prints the outputs, comma-separated
"""
import sys

import numpy as np


def main():
    values = np.array([float(v) for v in sys.argv[1].split(",")], dtype=np.float64)
    head = values[:64]
    out = list(np.cumsum(head) / np.arange(1, len(head) + 1))
    for value in values[64:]:
        out.append(out[-1] + (value - out[-1]) / 64.0)
    print(",".join("%.9g" % v for v in out))


if __name__ == "__main__":
    main()
