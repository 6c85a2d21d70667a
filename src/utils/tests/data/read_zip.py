#!/usr/bin/python3
"""Reads a ZIP archive with Python's zipfile, as an outside tool would, and prints what it finds as JSON.

  read_zip.py ZIP [SOURCE]  -> {"count", "error", "entries": {name: {...}}, "source": {"size", "crc"}}

Every entry is inflated as a stream (zipfile checks the stored CRC at its end; "error" holds what it
raised). The entries are listed only for archives of at most 100 of them. SOURCE, when given, is a file
whose size and CRC-32 are computed here, read in blocks, for comparison.
"""
import json
import sys
import zipfile
import zlib


def crc_of(stream):
    crc, size, head = 0, 0, b""
    while True:
        block = stream.read(1 << 22)
        if not block:
            return crc, size, head
        if not head:
            head = block[:40]
        crc = zlib.crc32(block, crc)
        size += len(block)


def main():
    out = {"entries": {}, "error": None}
    with zipfile.ZipFile(sys.argv[1]) as z:
        infos = z.infolist()
        out["count"] = len(infos)
        for info in infos:
            try:
                with z.open(info) as stream:
                    crc, size, head = crc_of(stream)
            except (zipfile.BadZipFile, zlib.error) as error:
                out["error"] = "%s: %s" % (info.filename, error)
                break
            if len(infos) <= 100:
                out["entries"][info.filename] = {
                    "crc": crc, "size": size, "stored_crc": info.CRC, "stored_size": info.file_size,
                    "flags": info.flag_bits, "method": info.compress_type, "date": list(info.date_time),
                    "data": head.decode("utf-8", "replace")}
    if len(sys.argv) > 2:
        with open(sys.argv[2], "rb") as source:
            crc, size, _ = crc_of(source)
        out["source"] = {"crc": crc, "size": size}
    print(json.dumps(out))


if __name__ == "__main__":
    main()
