#!/usr/bin/python3
"""Reads an HDF5 project container the way an outside tool would and prints what it finds as JSON.

The checksums are recomputed here with a MurmurHash3 (x64, 128-bit) of this script's own, which first
proves itself against the algorithm's published verification value.

  read_container.py inspect FILE   -> {"sanity_flags", "murmur_verified", "datasets": {path: {...}}, "groups"}
  read_container.py offset FILE DATASET -> {"offset": byte offset of a contiguous dataset's data}
  read_container.py murmur SEED HEX... -> {"verified", "hashes": [{"h1", "h2"}, ...]}, one per argument,
                                          of the bytes given in hexadecimal ("-" for none)
"""
import json
import os
import sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")  # the archive may hold the file open meanwhile
import h5py  # noqa: E402

MASK = (1 << 64) - 1


def rotl(x, r):
    return ((x << r) | (x >> (64 - r))) & MASK


def fmix(k):
    k ^= k >> 33
    k = (k * 0xFF51AFD7ED558CCD) & MASK
    k ^= k >> 33
    k = (k * 0xC4CEB9FE1A85EC53) & MASK
    k ^= k >> 33
    return k


def murmur3_x64_128(data, seed):
    c1, c2 = 0x87C37B91114253D5, 0x4CF5AD432745937F
    h1 = h2 = seed
    n = len(data) // 16
    for i in range(n):
        k1 = int.from_bytes(data[16 * i:16 * i + 8], "little")
        k2 = int.from_bytes(data[16 * i + 8:16 * i + 16], "little")
        k1 = (rotl((k1 * c1) & MASK, 31) * c2) & MASK
        h1 ^= k1
        h1 = (rotl(h1, 27) + h2) & MASK
        h1 = (h1 * 5 + 0x52DCE729) & MASK
        k2 = (rotl((k2 * c2) & MASK, 33) * c1) & MASK
        h2 ^= k2
        h2 = (rotl(h2, 31) + h1) & MASK
        h2 = (h2 * 5 + 0x38495AB5) & MASK
    tail = data[16 * n:]
    k1 = int.from_bytes(tail[:8], "little") if tail else 0
    k2 = int.from_bytes(tail[8:], "little") if len(tail) > 8 else 0
    if len(tail) > 8:
        h2 ^= (rotl((k2 * c2) & MASK, 33) * c1) & MASK
    if tail:
        h1 ^= (rotl((k1 * c1) & MASK, 31) * c2) & MASK
    h1 ^= len(data)
    h2 ^= len(data)
    h1 = (h1 + h2) & MASK
    h2 = (h2 + h1) & MASK
    h1, h2 = fmix(h1), fmix(h2)
    h1 = (h1 + h2) & MASK
    h2 = (h2 + h1) & MASK
    return h1, h2


def verification_value():
    hashes = b""
    for i in range(256):
        h1, h2 = murmur3_x64_128(bytes(range(i)), 256 - i)
        hashes += h1.to_bytes(8, "little") + h2.to_bytes(8, "little")
    h1, _ = murmur3_x64_128(hashes, 0)
    return h1 & 0xFFFFFFFF


def inspect(path):
    verified = verification_value() == 0x6384BA69
    result = {"murmur_verified": verified, "datasets": {}, "groups": []}
    with h5py.File(path, "r") as f:
        flags = f.attrs.get("sanity_flags")
        result["sanity_flags"] = None if flags is None else int(flags[0])
        result["sanity_dtype"] = None if flags is None else f.attrs.get_id("sanity_flags").dtype.str

        def visit(name, obj):
            if isinstance(obj, h5py.Group):
                result["groups"].append(name)
                return
            data = obj[()].tobytes() if obj.shape[0] else b""
            entry = {
                "size": obj.shape[0],
                "dtype": obj.dtype.str,
                "maxshape": obj.maxshape[0],
                "chunks": None if obj.chunks is None else obj.chunks[0],
                "compression": obj.compression,
                "bytes": data.hex() if len(data) <= 64 else None,
            }
            if "m3_x64_128" in obj.attrs:
                stored = [int(v) for v in obj.attrs["m3_x64_128"]]
                expected = [0, 0] if not data else list(murmur3_x64_128(data, 0xF13A0239))
                entry["checksum_dtype"] = obj.attrs.get_id("m3_x64_128").dtype.str
                entry["checksum"] = [format(v, "016x") for v in stored]
                entry["checksum_ok"] = stored == expected
            result["datasets"][name] = entry

        f.visititems(visit)
    return result


def main():
    command = sys.argv[1]
    if command == "inspect":
        out = inspect(sys.argv[2])
    elif command == "offset":
        with h5py.File(sys.argv[2], "r") as f:
            out = {"offset": f[sys.argv[3]].id.get_offset()}
    elif command == "murmur":
        seed = int(sys.argv[2], 0)
        hashes = []
        for text in sys.argv[3:]:
            h1, h2 = murmur3_x64_128(bytes.fromhex("" if text == "-" else text), seed)
            hashes.append({"h1": format(h1, "016x"), "h2": format(h2, "016x")})
        out = {"hashes": hashes, "verified": verification_value() == 0x6384BA69}
    else:
        raise SystemExit("unknown command " + command)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
