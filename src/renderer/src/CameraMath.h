#pragma once

#include "renderer/src/EntityRef.h"
#include "renderer/src/Ray.h"

#include <Eigen/Core>
#include <QPoint>
#include <cstdint>

namespace Qvx {
namespace ecs {

// A window pixel and its depth (0 at the near plane, 1 at the far plane).
struct ProjectedPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    float depth = 0.f;
};

// The cameras passed here have an ecs::Camera and an ecs::Transform or ecs::Transform2D. Window points are
// pixels of the viewer widget (origin top left, y down), used without a half-pixel offset.

// The homogeneous world point under a window point at a depth (not divided by w).
Eigen::Vector4f unproject(const QPoint& point, float depth, const EntityRef& camera);
// The world ray through a window point: origin on the near plane, unit direction towards the far plane.
Ray cameraRay(const QPoint& point, const EntityRef& camera);
// The window point and depth of a homogeneous world point; no clipping.
ProjectedPoint project(const Eigen::Vector4f& point, const EntityRef& camera);

} // namespace ecs
} // namespace Qvx
