#!/usr/bin/env python3
"""Display settings in the binary document format, written from the format's table (not from our encoder).

  settings_codec.py encode IN.json OUT    writes {"version": N, "root": TREE} as stored bytes
  settings_codec.py decode IN             prints {"version", "root", "nameOrder"} as JSON, decoded by the
                                          independent reader read_codec.py; nameOrder tells whether every
                                          record stores its members in ascending byte order of their names

TREE notation: {"@type": "Class", "member": TREE, ...} an object, {"@items": [...]} an object array,
{"@structs": [{"@type": "Class", ...}, ...]} a struct array, null a
null object, ["Kind", component...] a primitive (Float, Float2-4, Int, Int2-4, Enum, Bool, UInt, UInt64, WeakRef,
ByteArray). Members are written in ascending byte order of their names, as the format requires."""
import json, os, struct, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'data', 'tests',
                                'codec'))
import read_codec  # noqa: E402

MAGIC, FORMAT = 0x1B7C2FDD, 0
PRIMITIVES = {'Float': (1, '<f'), 'Float2': (2, '<2f'), 'Float3': (3, '<3f'), 'Float4': (4, '<4f'),
              'Int': (5, '<i'), 'Int2': (6, '<2i'), 'Int3': (7, '<3i'), 'Int4': (8, '<4i'),
              'UInt': (11, '<I'), 'UInt64': (12, '<Q'), 'WeakRef': (15, '<Q')}
OBJECT, OBJECT_ARRAY, BYTE_ARRAY, ENUM, BOOL = 18, 19, 16, 9, 10
STRUCT, STRUCT_ARRAY = 20, 17


class Writer:
    def __init__(self):
        self.out = bytearray()

    def raw(self, fmt, *values):
        self.out += struct.pack(fmt, *values)

    def string(self, data):
        self.raw('<I', len(data))
        self.out += data

    def patch_end(self, at):
        struct.pack_into('<I', self.out, at, len(self.out) & 0xFFFFFFFF)

    def object_body(self, tree):
        if tree is None:
            self.raw('<B', 0xFF)
            return
        self.raw('<B', 0)
        end = len(self.out)
        self.raw('<I', 0)
        self.string(tree['@type'].encode('utf-8'))
        names = sorted((k for k in tree if k != '@type'), key=lambda k: k.encode('utf-8'))
        self.raw('<H', len(names))
        for name in names:
            self.string(name.encode('utf-8'))
            self.value(tree[name])
        self.patch_end(end)

    def value(self, tree):
        if tree is None or (isinstance(tree, dict) and '@type' in tree):
            self.raw('<B', OBJECT)
            self.object_body(tree)
        elif isinstance(tree, dict):
            structs = '@structs' in tree
            items = tree['@structs'] if structs else tree['@items']
            self.raw('<B', STRUCT_ARRAY if structs else OBJECT_ARRAY)
            end = len(self.out)
            self.raw('<I', 0)
            self.raw('<I', len(items))
            for item in items:
                self.raw('<B', STRUCT if structs else OBJECT)
                self.object_body(item)
            self.patch_end(end)
        else:
            kind, values = tree[0], tree[1:]
            if kind in PRIMITIVES:
                tag, fmt = PRIMITIVES[kind]
                self.raw('<B', tag)
                self.raw(fmt, *values)
            elif kind == 'Enum':
                self.raw('<BQ', ENUM, values[0] & 0xFFFFFFFF)
            elif kind == 'Bool':
                self.raw('<BB', BOOL, 0xFF if values[0] else 0)
            elif kind == 'ByteArray':
                self.raw('<B', BYTE_ARRAY)
                self.string(values[0].encode('utf-8'))
            else:
                raise ValueError('kind ' + kind)


def encode(document):
    w = Writer()
    w.raw('<3I', MAGIC, FORMAT, document['version'])
    w.value(document['root'])
    return bytes(w.out)


def name_order(tree):
    """Whether every record below holds its members in ascending byte order (dicts keep the stored order)."""
    if isinstance(tree, list):
        return all(name_order(item) for item in tree)
    if isinstance(tree, dict) and 'members' in tree:
        names = [n.encode('latin-1') for n in tree['members']]
        return names == sorted(names) and all(name_order(v) for v in tree['members'].values())
    return True


def main():
    if sys.argv[1] == 'encode':
        with open(sys.argv[2]) as f:
            data = encode(json.load(f))
        with open(sys.argv[3], 'wb') as f:
            f.write(data)
    elif sys.argv[1] == 'decode':
        with open(sys.argv[2], 'rb') as f:
            data = f.read()
        document = read_codec.read(data)
        magic, fmt = struct.unpack_from('<2I', data, 0)
        print(json.dumps({'magic': magic, 'format': fmt, 'version': document['version'], 'root': document['root'],
                          'nameOrder': name_order(document['root']), 'size': document['size'],
                          'bytes': len(data)}))
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main()
