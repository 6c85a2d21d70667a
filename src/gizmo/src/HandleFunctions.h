#pragma once

// What every concrete 3D handle shares: its colours, its axis directions in a manipulation space, and step
// snapping. Plain functions; any thread.

#include "gizmo/src/Handle3D.h"

#include <Eigen/Core>

namespace Qvx {

// State 0: the axis colour (X red, Y green, Z blue; transparent black for another axis); 1 and 2: the highlight
// yellow (1, 1, 0.22); any other state opaque white.
Eigen::Vector4f axisColor(int state, int axis);
// For handles of no axis: light grey at rest, the highlight yellow, else white.
Eigen::Vector4f neutralColor(int state);
// The object's local axis in world space (ObjectSpace), the world axis (WorldSpace), else zero.
Eigen::Vector3f axisDirection(ManipulationSpace space, const Transform3D& start, int axis);
// start's rotation for ObjectSpace, else the identity.
Eigen::Matrix3f frameRotation(ManipulationSpace space, const Transform3D& start);
// The nearest multiple of `step`, halves going up; `value` itself for step 0.
float snapToStep(float value, float step);
// max(|minimum|, |value|) with the sign of `value`.
float clampMagnitude(float value, float minimum);

} // namespace Qvx
