#include "renderer/src/CollisionShapePlane.h"

#include <Eigen/Geometry>
#include <cmath>

namespace Qvx {

namespace {
constexpr float parallelLimit = 1e-6f;
}

CollisionShapePlane::CollisionShapePlane(const Eigen::Vector3f& origin, const Eigen::Vector3f& normal)
    : origin_(origin)
    , normal_(normal / normal.norm())
{
    // The tangent lies in the plane spanned by the normal's largest-index non-zero axis and one other axis.
    const int k = std::abs(normal_.z()) > parallelLimit ? 2 : std::abs(normal_.y()) > parallelLimit ? 1 : 0;
    const int j = k == 0 ? 1 : 0;
    tangent_ = Eigen::Vector3f::Zero();
    tangent_[j] = normal_[k];
    tangent_[k] = -normal_[j];
    tangent_ /= tangent_.norm();
    bitangent_ = normal_.cross(tangent_);
}

std::optional<CollisionSystem::SurfaceHit> CollisionShapePlane::intersect(const Ray& ray) const
{
    const float den = normal_.dot(ray.direction);
    // Written so that NaN (a plane from a zero normal) also misses.
    if (!(std::abs(den) > parallelLimit))
        return std::nullopt;
    const float t = normal_.dot(origin_ - ray.origin) / den;
    if (!(t >= 0.f))
        return std::nullopt;
    CollisionSystem::SurfaceHit hit;
    hit.position = ray.origin + t * ray.direction;
    hit.normal = normal_;
    hit.tangent = tangent_;
    hit.bitangent = bitangent_;
    return hit;
}

} // namespace Qvx
