#pragma once

// What every concrete 3D handle shares: its colours, its axis directions in a manipulation space, step
// snapping and the pointer ray's nearest point on a line. Plain functions; any thread, except
// rayLineParameter, which reads the camera from the world (GUI thread).

#include "gizmo/src/Handle3D.h"

#include <Eigen/Core>
#include <array>
#include <optional>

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
// The rotations that take a mesh modelled along +y onto the gizmo's x, y and z axes (entry c: +y to axis c);
// a mesh modelled in the xz plane then lies in the plane perpendicular to axis c.
std::array<Eigen::Matrix4f, 3> axisLocalMatrices();
// The nearest multiple of `step`, halves going up; `value` itself for step 0.
float snapToStep(float value, float step);
// max(|minimum|, |value|) with the sign of `value`.
float clampMagnitude(float value, float minimum);
// The parameter along the line through `origin` with unit `direction` of its point nearest to the camera's
// ray through `mouse`; none for a zero direction or a ray along the line.
std::optional<float> rayLineParameter(
    const QPoint& mouse, const ecs::EntityRef& camera, const Eigen::Vector3f& origin, const Eigen::Vector3f& direction);
// A scale handle's press parameter: none when there is none or it lies nearer than 0.01 to the centre (or
// behind it), where a factor would be meaningless.
std::optional<float> pressedScaleParameter(std::optional<float> t);

} // namespace Qvx
