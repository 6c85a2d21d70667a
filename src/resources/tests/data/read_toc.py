#!/usr/bin/env python3
"""Independent reader of a resource list file, written from its table: a big-endian count of class names, then
for each (in stored order) the class name, the count of URL texts and the texts; strings are a byte length and
UTF-16BE code units (0xFFFFFFFF for a null string). Prints [[class, [urls in stored order]], ...] as JSON and
fails on trailing or missing bytes. Usage: read_toc.py FILE"""
import json, struct, sys

def read(data):
    pos = 0
    def u32():
        nonlocal pos
        if pos + 4 > len(data): raise ValueError('short count at %d' % pos)
        v, = struct.unpack_from('>I', data, pos); pos += 4
        return v
    def string():
        nonlocal pos
        n = u32()
        if n == 0xFFFFFFFF: return None
        if n % 2 or pos + n > len(data): raise ValueError('bad string length %d at %d' % (n, pos))
        s = data[pos:pos + n].decode('utf-16-be'); pos += n
        return s
    out = []
    for _ in range(u32()):
        name = string()
        urls = [string() for _ in range(u32())]
        out.append([name, urls])
    if pos != len(data): raise ValueError('%d trailing bytes' % (len(data) - pos))
    return out

if __name__ == '__main__':
    with open(sys.argv[1], 'rb') as f:
        print(json.dumps(read(f.read())))
