#!/usr/bin/python3
"""The document textures cache as an outside tool sees it.

  texture_cache.py read FILE
      Reads the cache of a saved project container with h5py; parses the header and the lists with PyQt5's
      QDataStream, decodes each map with python-lz4. Prints JSON: {"header": {...}, "headerBytes": bool (the
      entry is exactly the encoding below), "lists": {uid: [[label, channel], ...]}, "maps": {path: {"header",
      "headerBytes", "pixels" (hex)}}}.
  texture_cache.py write FOLDER CASE
      Writes the cache entries of one fixture case into a folder archive (see CASES).

Fixture texture sets: uid 77 "Wood", 4 x 4, stacks "" and "Mask". Pixels of channel c: byte i = (7 i + c) & 255.
"""
import json
import os
import struct
import sys

os.environ.setdefault("HDF5_USE_FILE_LOCKING", "FALSE")

UINT, QSTRING = 3, 10
GL_RGBA8 = 0x8058


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def variant(value):
    kind, payload = value
    if kind == "uint":
        return struct.pack(">IB", UINT, 0) + struct.pack(">I", payload)
    return struct.pack(">IB", QSTRING, 0) + qstring(payload)


def variant_map(entries):
    """A QVariantMap as Qt 5 streams it: the count, then the entries from the last key to the first."""
    out = struct.pack(">I", len(entries))
    for key in sorted(entries, reverse=True):
        out += qstring(key) + variant(entries[key])
    return out


def map_header(width, height, buffer_size, version="v1", compression="lz4", internal_format=GL_RGBA8):
    return variant_map({
        "version": ("str", version), "compression": ("str", compression),
        "internalFormat": ("uint", internal_format), "width": ("uint", width), "height": ("uint", height),
        "bufferSize": ("uint", buffer_size)})


def pixels(channel, size):
    return bytes((7 * i + channel) & 255 for i in range(size))


def lz4_block(data):
    import lz4.block
    return lz4.block.compress(data, store_size=False)


def map_entry(channel, width=4, height=4, **header):
    data = pixels(channel, width * height * 4)
    block = header.pop("block", None)
    if block is None:
        block = lz4_block(data)
    size = header.pop("size", len(block))
    cut = header.pop("cut", 0)
    buffer_size = header.pop("buffer_size", len(data))
    body = map_header(width, height, buffer_size, **header) + struct.pack(">i", size) + block
    return body[:len(body) - cut] if cut else body


def list_v2(records):
    return b"".join(qstring(label) + struct.pack(">i", channel) for label, channel in records)


def list_v1(channels):
    return b"".join(struct.pack(">i", channel) for channel in channels)


def header(version):
    return variant_map({"version": ("uint", version)})


def one_map(**options):
    return {"header": header(2), "77/list": list_v2([("", 1)]), "77/1": map_entry(1, **options)}


CASES = {
    # Two maps; the records of a missing stack, of channel 0 and of a channel the stack lacks are dropped.
    "v2": {"header": header(2),
           "77/list": list_v2([("", 1), ("Gone", 1), ("", 0), ("", 8), ("Mask", 8)]),
           "77/1": map_entry(1), "77/Mask/8": map_entry(8)},
    # No header, lists of channels only, filed under the scene-material name.
    "v1": {"Wood/list": list_v1([1, 2]), "Wood/1": map_entry(1), "Wood/2": map_entry(2)},
    "truncated_list": {"header": header(2), "77/list": list_v2([("", 1)]) + qstring("Mask")[:5],
                       "77/1": map_entry(1)},
    "future_header": {"header": header(3), "77/list": list_v2([("", 1)]), "77/1": map_entry(1)},
    "resolution": one_map(width=8),
    "version": one_map(version="v2"),
    "compression": one_map(compression="zstd"),
    "zero_size": one_map(size=0, block=b""),
    "negative_size": one_map(size=-5),
    "oversized": one_map(size=1 << 30),
    "truncated_data": one_map(cut=3),
    "buffer_size": one_map(buffer_size=32),
    "unknown_format": one_map(internal_format=0x1234),
    "corrupt_block": one_map(block=b"\xff" * 20),
    "short_decode": one_map(block=lz4_block(pixels(1, 32))),
}


def write(folder, case):
    for name, data in CASES[case].items():
        path = os.path.join(folder, "texture-cache", *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)


def read(path):
    import h5py
    import lz4.block
    from PyQt5.QtCore import QByteArray, QDataStream, QIODevice

    def stream(data):
        array = QByteArray(data)
        s = QDataStream(array, QIODevice.ReadOnly)
        return s, array

    result = {"lists": {}, "maps": {}}
    with h5py.File(path, "r") as f:
        entries = {}

        def visit(name, obj):
            if isinstance(obj, h5py.Dataset) and name.startswith("texture-cache/"):
                entries[name[len("texture-cache/"):]] = obj[()].tobytes() if obj.shape[0] else b""
        f.visititems(visit)

    head = entries.pop("header")
    s, keep = stream(head)
    result["header"] = {k: int(v) for k, v in s.readQVariantMap().items()}
    result["headerBytes"] = head == header(2)
    for name in sorted(entries):
        data = entries[name]
        if name.endswith("/list"):
            s, keep = stream(data)
            records = []
            while not s.atEnd():
                label = s.readQString()
                channel = s.readInt32()
                records.append([label, channel])
            result["lists"][name[:-len("/list")]] = records
            continue
        s, keep = stream(data)
        fields = s.readQVariantMap()
        size = s.readInt32()
        offset = keep.size() - s.device().bytesAvailable()
        block = data[offset:offset + size]
        decoded = lz4.block.decompress(block, uncompressed_size=int(fields["bufferSize"]))
        expected = map_header(int(fields["width"]), int(fields["height"]), int(fields["bufferSize"]),
                              internal_format=int(fields["internalFormat"]))
        result["maps"][name] = {
            "header": {k: (v if isinstance(v, str) else int(v)) for k, v in fields.items()},
            "headerBytes": data.startswith(expected) and len(data) == offset + size,
            "pixels": decoded.hex()}
    del keep
    return result


def main():
    if sys.argv[1] == "read":
        print(json.dumps(read(sys.argv[2])))
    elif sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
