#!/usr/bin/python3
"""Reads an export preset file with the data module's independent codec reader and decodes each channel's map
identifier (a QDataStream-written QVariant) with PyQt5. Prints {"version", "class", "maps": [{"path",
"channels": [[mapIdType, mapId text, channelSrc], ...]}]} as JSON. Usage: read_preset.py CODEC_DIR FILE"""
import json, sys

sys.path.insert(0, sys.argv[1])
import read_codec  # noqa: E402
from PyQt5.QtCore import QByteArray, QDataStream, QIODevice  # noqa: E402


def map_id_text(latin1):
    data = QByteArray(latin1.encode('latin-1'))  # kept alive while the stream reads it
    stream = QDataStream(data, QIODevice.ReadOnly)
    value = stream.readQVariant()
    if stream.status() != QDataStream.Ok:
        raise ValueError('undecodable map id')
    return value


with open(sys.argv[2], 'rb') as f:
    tree = read_codec.read(f.read())
root = tree['root']
maps = []
for m in root['members']['maps']:
    channels = [[c['members']['mapIdType'], map_id_text(c['members']['mapId']), c['members']['channelSrc']]
                for c in m['members']['channels']]
    maps.append({'path': m['members']['path'], 'channels': channels})
print(json.dumps({'version': tree['version'], 'class': root['class'], 'maps': maps}))
