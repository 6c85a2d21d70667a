#pragma once

#include "renderer/src/SurfaceHit.h"

#include <Eigen/Core>
#include <optional>

namespace Qvx {

// What 2D picking tests (UV space, 2D gizmos): a point in the shape's local 2D frame. Immutable shapes.
class CollisionShape2D
{
public:
    CollisionShape2D() = default;
    CollisionShape2D(const CollisionShape2D&) = delete;
    CollisionShape2D& operator=(const CollisionShape2D&) = delete;
    virtual ~CollisionShape2D() = default;

    virtual std::optional<CollisionSystem::PointHit2D> intersect(const Eigen::Vector2f& point) const = 0;
};

} // namespace Qvx
