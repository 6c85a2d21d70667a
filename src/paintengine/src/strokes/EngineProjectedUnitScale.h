#pragma once

// How many normalised screen units one object-space unit covers at the depth of a point: the point goes
// through the (affine) view transform, a unit step along x at its depth goes through the projection, and half
// the absolute normalised-device x is the answer. A size given in viewport units divided by it gives object
// units.

#include <Eigen/Core>
#include <cmath>

namespace Qvx::PaintEngine {

inline float projectedUnitScale(
    const Eigen::Matrix4f& transform, const Eigen::Vector3f& point, const Eigen::Matrix4f& projection)
{
    const Eigen::Vector4f p = transform * Eigen::Vector4f(point.x(), point.y(), point.z(), 1.0f);
    const Eigen::Vector4f q = projection * Eigen::Vector4f(p.w(), 0.0f, p.z(), p.w());
    return 0.5f * std::abs(q.x() / q.w());
}

} // namespace Qvx::PaintEngine
