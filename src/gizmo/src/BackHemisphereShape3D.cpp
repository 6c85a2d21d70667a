/*
 * Intersects a ray with a sphere at the point where it leaves, then builds the surface frame there
 * from the outward normal. A miss yields no hit.
 */
#include "gizmo/src/BackHemisphereShape3D.h"

#include "renderer/src/RayGeometry.h"

#include <Eigen/Geometry>
#include <cmath>

namespace Qvx {

BackHemisphereShape3D::BackHemisphereShape3D(const Eigen::Vector3f& center, float radius)
    : center_(center)
    , radius_(radius)
{
}

BackHemisphereShape3D::~BackHemisphereShape3D() = default;

std::optional<CollisionSystem::SurfaceHit> BackHemisphereShape3D::intersect(const Ray& ray) const
{
    const std::optional<Eigen::Vector3f> exit = farRaySphereHit(ray, center_, radius_);
    if (!exit)
        return std::nullopt;
    CollisionSystem::SurfaceHit hit;
    hit.position = *exit;
    hit.normal = (*exit - center_).normalized();
    const Eigen::Vector3f& n = hit.normal;
    // Perpendicular to n and level in Y: n = (0, 0, 1) gives tangent (1, 0, 0) and bitangent (0,
    // 1, 0).
    hit.tangent = Eigen::Vector3f(n.z(), 0.f, -n.x()).normalized();
    hit.bitangent = n.cross(hit.tangent);
    // The plain arctangent of the quotient, as the sphere's texture coordinates have always been computed.
    hit.uv = Eigen::Vector2f(std::acos(n.z()), std::atan(n.y() / n.x()));
    hit.materialUid = 0;
    return hit;
}

} // namespace Qvx
