#pragma once

#include "renderer/src/CollisionShape2D.h"

namespace Qvx {

// An axis-aligned rectangle centred on the origin, spanning -hx..hx by -hy..hy, edges included.
class CollisionShapeRectangle final : public CollisionShape2D
{
public:
    explicit CollisionShapeRectangle(const Eigen::Vector2f& halfExtents)
        : halfExtents_(halfExtents)
    {
    }

    // A hit holds the point as given and no surface; a NaN coordinate never hits.
    std::optional<CollisionSystem::PointHit2D> intersect(const Eigen::Vector2f& point) const override;

    const Eigen::Vector2f& halfExtents() const { return halfExtents_; }

private:
    Eigen::Vector2f halfExtents_;
};

} // namespace Qvx
