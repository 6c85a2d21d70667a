#!/usr/bin/env python3
"""Checks, with numpy, a view stored into a camera with the resolution gate on and applied back.
Reads one JSON object on stdin:
  fov, half_height: the viewer's vertical field of view (radians) and orthographic half height before the store;
  film: [width, height]; view_aspect; margin;
  focal, ortho: what the store wrote; applied_fov, applied_half_height: the viewer after applying the camera.
Prints a JSON object of named booleans."""
import json
import sys

import numpy as np

r = json.load(sys.stdin)
film = np.array(r["film"], dtype=np.float64)
film_aspect = film[0] / film[1]
fit = 1.0 - r["margin"]
if film_aspect > r["view_aspect"]:
    fit *= r["view_aspect"] / film_aspect
# The store: the field of view the film spans inside the gate, and the half height scaled likewise.
stored_fov = 2.0 * np.arctan(fit * np.tan(r["fov"] / 2.0))
focal = film[1] * 0.5 / np.tan(stored_fov / 2.0)
ortho = 2.0 * r["half_height"] * fit
# The apply: the camera's own field of view widened back to the view, and its height unscaled.
camera_fov = 2.0 * np.arctan(film[1] / 2.0 / r["focal"])
applied_fov = 2.0 * np.arctan(np.tan(camera_fov / 2.0) / fit)
print(json.dumps({
    "focal": bool(np.isclose(r["focal"], focal, rtol=1e-5)),
    "ortho": bool(np.isclose(r["ortho"], ortho, rtol=1e-5)),
    "appliedFov": bool(np.isclose(r["applied_fov"], applied_fov, rtol=1e-5)),
    "roundTripFov": bool(np.isclose(r["applied_fov"], r["fov"], rtol=1e-5)),
    "roundTripHeight": bool(np.isclose(r["applied_half_height"], r["half_height"], rtol=1e-4)),
}))
