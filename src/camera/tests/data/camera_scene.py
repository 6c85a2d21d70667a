#!/usr/bin/env python3
"""A glTF scene with cameras, and what a camera of each node should read, computed with numpy and scipy.

  camera_scene.py OUT_DIR     writes OUT_DIR/cameras.gltf and prints {"cameras": [{"name", "orthographic",
                              "position", "rotation"}]} as JSON: the position and rotation (x, y, z, w) of each
                              camera in the space of its own node (the node's matrix only, not its parents')

A unit quad at the origin; "Left" (perspective) on the left of it looking at it, "Right" (perspective) under a
moved parent node, "Top" (orthographic) above it looking down."""
import base64, json, os, struct, sys

import numpy as np
from scipy.spatial.transform import Rotation


def look_at(eye, target, up=(0.0, 1.0, 0.0)):
    """A node's rotation that turns the camera's −Z towards the target."""
    back = np.asarray(eye, float) - np.asarray(target, float)
    back /= np.linalg.norm(back)
    right = np.cross(up, back)
    right /= np.linalg.norm(right)
    return Rotation.from_matrix(np.column_stack([right, np.cross(back, right), back]))


def node_matrix(rotation, translation):
    m = np.eye(4)
    m[:3, :3] = rotation.as_matrix()
    m[:3, 3] = translation
    return m


def main():
    out = sys.argv[1]
    positions = struct.pack('<12f', -0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0)
    uvs = struct.pack('<8f', 0, 0, 1, 0, 1, 1, 0, 1)
    normals = struct.pack('<12f', *([0, 0, 1] * 4))
    indices = struct.pack('<6H', 0, 1, 2, 0, 2, 3)
    data = positions + uvs + normals + indices
    left = look_at((-3.0, 0.5, 0.5), (0, 0, 0))
    right = look_at((2.0, 0.0, 2.0), (0, 0, 0))
    top = Rotation.from_euler('x', -90, degrees=True)
    nodes = [
        {"name": "Quad", "mesh": 0},
        {"name": "Left", "camera": 0, "rotation": list(left.as_quat()), "translation": [-3.0, 0.5, 0.5]},
        {"name": "Rig", "translation": [10.0, 0.0, 0.0], "rotation": list(Rotation.from_euler('y', 30, degrees=True).as_quat()),
         "children": [3]},
        {"name": "Right", "camera": 1, "matrix": list(node_matrix(right, (2.0, 0.0, 2.0)).T.flatten())},
        {"name": "Top", "camera": 2, "rotation": list(top.as_quat()), "translation": [0.0, 4.0, 0.0]},
    ]
    gltf = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1, 2, 4]}],
        "nodes": nodes,
        "cameras": [
            {"name": "Left", "type": "perspective", "perspective": {"yfov": 0.6, "aspectRatio": 1.5, "znear": 0.1, "zfar": 100}},
            {"name": "Right", "type": "perspective", "perspective": {"yfov": 0.8, "znear": 0.1}},
            {"name": "Top", "type": "orthographic", "orthographic": {"xmag": 8.0, "ymag": 4.0, "znear": 0.1, "zfar": 100}},
        ],
        "meshes": [{"name": "Quad", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1, "NORMAL": 2},
                                                    "indices": 3, "material": 0}]}],
        "materials": [{"name": "Skin"}],
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 32},
                        {"buffer": 0, "byteOffset": 80, "byteLength": 48}, {"buffer": 0, "byteOffset": 128, "byteLength": 12}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-0.5, -0.5, 0], "max": [0.5, 0.5, 0]},
            {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
            {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC3"},
            {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"},
        ],
    }
    with open(os.path.join(out, 'cameras.gltf'), 'w') as f:
        json.dump(gltf, f)

    # A glTF camera looks along its node's −Z. Assimp 5.2's record of it holds the node's translation as its
    # position when the node is given by translation and rotation (0 for a matrix node), and the import places
    # that position by the node's matrix: M · (p, 1).
    expected = []
    for node in nodes:
        if "camera" not in node:
            continue
        if "matrix" in node:
            m = np.array(node["matrix"]).reshape(4, 4).T
            recorded = np.zeros(3)
        else:
            m = node_matrix(Rotation.from_quat(node["rotation"]), node["translation"])
            recorded = np.array(node["translation"])
        camera = gltf["cameras"][node["camera"]]
        expected.append({"name": node["name"], "orthographic": camera["type"] == "orthographic",
                         "position": list((m @ np.append(recorded, 1.0))[:3]),
                         "rotation": list(Rotation.from_matrix(m[:3, :3]).as_quat())})
    print(json.dumps({"cameras": expected}))


if __name__ == '__main__':
    main()
