# Reads a JSON list of angle triples (radians) and answers, for each, the rotation matrix of the intrinsic
# X-Y-Z order (row-major, 9 floats) as scipy builds it.
import json
import sys

from scipy.spatial.transform import Rotation

cases = json.load(sys.stdin)
json.dump([Rotation.from_euler("XYZ", c).as_matrix().flatten().tolist() for c in cases], sys.stdout)
