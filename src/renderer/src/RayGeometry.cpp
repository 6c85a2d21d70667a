/*
 * Intersects rays with planes and spheres by solving for t in origin + t * direction. The two hit
 * functions share intersectRaySphere and differ only in which of its roots they turn into a point.
 */
#include "renderer/src/RayGeometry.h"

#include <cmath>

namespace Qvx {

std::optional<std::pair<float, Eigen::Vector3f>> intersectRayPlane(const Eigen::Vector3f& planePoint,
    const Eigen::Vector3f& planeNormal, const Eigen::Vector3f& rayOrigin, const Eigen::Vector3f& rayDirection)
{
    const float den = planeNormal.dot(rayDirection);
    // The negated test also rejects a NaN denominator.
    if (!(std::abs(den) > 1e-6f))
        return std::nullopt;
    const float t = planeNormal.dot(planePoint - rayOrigin) / den;
    return std::make_pair(t, Eigen::Vector3f(rayOrigin + t * rayDirection));
}

std::optional<std::pair<float, float>> intersectRaySphere(const Ray& ray, const Eigen::Vector3f& centre, float radius)
{
    const Eigen::Vector3f& d = ray.direction;
    const Eigen::Vector3f oc = ray.origin - centre;
    const float a = d.dot(d);
    const float b = 2.f * d.dot(oc);
    const float c = oc.dot(oc) - radius * radius;
    const float disc = b * b - 4.f * a * c;
    if (!(disc >= 0.f))
        return std::nullopt;
    const float s = std::sqrt(disc);
    // a is positive for a non-zero direction, so the smaller root comes first: origin (0, 0, -3),
    // direction (0, 0, 1) and a unit sphere at zero give a = 1, b = -6, c = 8 and roots 2 and 4.
    return std::make_pair((-b - s) / (2.f * a), (s - b) / (2.f * a));
}

std::optional<Eigen::Vector3f> nearestRaySphereHit(const Ray& ray, const Eigen::Vector3f& centre, float radius)
{
    const auto t = intersectRaySphere(ray, centre, radius);
    if (!t || t->second < 0.f)
        return std::nullopt;
    // A negative first root here means the origin is inside, so the exit is used.
    const float along = t->first >= 0.f ? t->first : t->second;
    return Eigen::Vector3f(ray.origin + along * ray.direction);
}

std::optional<Eigen::Vector3f> farRaySphereHit(const Ray& ray, const Eigen::Vector3f& centre, float radius)
{
    const auto t = intersectRaySphere(ray, centre, radius);
    if (!t || t->second < 0.f)
        return std::nullopt;
    return Eigen::Vector3f(ray.origin + t->second * ray.direction);
}

} // namespace Qvx
