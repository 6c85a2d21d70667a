#!/usr/bin/env python3
"""Counts the includes between the paint engine's part folders (src/paintengine/src/<part>/).

Prints a table of how many includes each part makes of each other part, then, with --list FROM TO, the
includes behind one cell. Run from the repository root."""
import collections
import os
import re
import sys

ROOT = 'src/paintengine/src'
PARTS = ['core', 'mirrors', 'actions', 'strokes', 'tiles']
INCLUDE = re.compile(r'#include\s+"paintengine/src/(\w+)/(\w+\.h)"')

edges = collections.defaultdict(list)
for part in PARTS:
    for name in sorted(os.listdir(os.path.join(ROOT, part))):
        with open(os.path.join(ROOT, part, name)) as f:
            for m in INCLUDE.finditer(f.read()):
                if m.group(1) != part:
                    edges[(part, m.group(1))].append('%s -> %s/%s' % (name, m.group(1), m.group(2)))

if len(sys.argv) == 4 and sys.argv[1] == '--list':
    for line in edges[(sys.argv[2], sys.argv[3])]:
        print(line)
    sys.exit(0)
print('%-8s' % 'includes' + ''.join('%9s' % p for p in PARTS))
for a in PARTS:
    print('%-8s' % a + ''.join('%9s' % (len(edges[(a, b)]) if a != b else '-') for b in PARTS))
