#!/usr/bin/env python3
"""Independent reader of the binary document format, written from its table. Prints the tree as JSON and checks
every end position against the offset where the value really ends. Usage: read_codec.py FILE"""
import json, struct, sys

FIXED = {1: '<f', 2: '<2f', 3: '<3f', 4: '<4f', 5: '<i', 6: '<2i', 7: '<3i', 8: '<4i', 11: '<I', 12: '<Q',
         13: '<9f', 14: '<16f', 15: '<Q'}

def read(data):
    pos = 0
    def take(fmt):
        nonlocal pos
        vals = struct.unpack_from(fmt, data, pos)
        pos += struct.calcsize(fmt)
        return vals if len(vals) > 1 else vals[0]
    def string():
        nonlocal pos
        n = take('<I'); s = data[pos:pos + n]; pos += n
        if len(s) != n: raise ValueError('short string')
        return s.decode('latin-1')
    def check_end(end):
        if end != pos: raise ValueError('end position %d, value ends at %d' % (end, pos))
    def body():
        if take('<B'): return None
        end = take('<I'); cls = string(); count = take('<H')
        members = {}
        for _ in range(count):
            name = string(); members[name] = value()
        check_end(end)
        return {'class': cls, 'members': members}
    def value():
        tag = take('<B')
        if tag in FIXED:
            v = take(FIXED[tag]); return list(v) if isinstance(v, tuple) else v
        if tag == 9: return take('<Q') & 0xFFFFFFFF
        if tag == 10: return {0: False, 0xFF: True}[take('<B')]
        if tag == 16: return string()
        if tag in (18, 20): return body()
        if tag in (17, 19):
            end = take('<I'); count = take('<I'); items = []
            for _ in range(count):
                if take('<B') != (20 if tag == 17 else 18): raise ValueError('element tag')
                items.append(body())
            check_end(end)
            return items
        raise ValueError('tag %d at %d' % (tag, pos - 1))
    magic, fmt, version = take('<3I')
    if magic != 0x1B7C2FDD or fmt != 0: raise ValueError('header')
    root = value()
    return {'version': version, 'root': root, 'size': pos}

if __name__ == '__main__':
    with open(sys.argv[1], 'rb') as f:
        print(json.dumps(read(f.read()), sort_keys=True))
