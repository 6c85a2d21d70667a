#pragma once

#include "renderer/src/CollisionShape3D.h"

#include <Eigen/Core>

namespace Qvx {

// A sphere picked on its far side: the hit is where the ray leaves it, so the free-rotation handle behind the
// other handles never hides them from a pick that reaches them first.
class BackHemisphereShape3D : public CollisionShape3D
{
public:
    BackHemisphereShape3D(const Eigen::Vector3f& center, float radius);
    ~BackHemisphereShape3D() override;

    // The exit point with its outward normal, a tangent about the Y axis, the bitangent n x tangent, uv
    // (acos n.z, atan(n.y / n.x)), material 0 and no face; none when the ray misses or leaves behind its origin.
    std::optional<CollisionSystem::SurfaceHit> intersect(const Ray& ray) const override;

    const Eigen::Vector3f& center() const { return center_; }
    float radius() const { return radius_; }

private:
    Eigen::Vector3f center_;
    float radius_;
};

} // namespace Qvx
