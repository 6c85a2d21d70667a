/*
 * Tests a point against a centred rectangle by comparing its absolute coordinates with the half
 * extents.
 */
#include "renderer/src/CollisionShapeRectangle.h"

#include <cmath>

namespace Qvx {

std::optional<CollisionSystem::PointHit2D> CollisionShapeRectangle::intersect(const Eigen::Vector2f& point) const
{
    // Negating the whole test makes NaN miss.
    if (!(halfExtents_.x() >= std::abs(point.x()) && halfExtents_.y() >= std::abs(point.y())))
        return std::nullopt;
    CollisionSystem::PointHit2D hit;
    hit.point = point;
    return hit;
}

} // namespace Qvx
