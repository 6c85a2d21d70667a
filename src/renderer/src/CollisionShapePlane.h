#pragma once

#include "renderer/src/CollisionShape3D.h"

namespace Qvx {

// An infinite plane, hit by rays in front of their origin from either side. A zero normal gives NaN frames and
// a plane that never hits.
class CollisionShapePlane final : public CollisionShape3D
{
public:
    // The normal need not be unit.
    CollisionShapePlane(const Eigen::Vector3f& origin, const Eigen::Vector3f& normal);

    std::optional<CollisionSystem::SurfaceHit> intersect(const Ray& ray) const override;

    const Eigen::Vector3f& origin() const { return origin_; }
    const Eigen::Vector3f& normal() const { return normal_; }
    const Eigen::Vector3f& tangent() const { return tangent_; }
    const Eigen::Vector3f& bitangent() const { return bitangent_; }

private:
    Eigen::Vector3f origin_;
    Eigen::Vector3f normal_;
    Eigen::Vector3f tangent_;
    Eigen::Vector3f bitangent_;
};

} // namespace Qvx
