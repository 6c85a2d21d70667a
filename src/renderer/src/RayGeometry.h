#pragma once

#include "renderer/src/Ray.h"

#include <Eigen/Core>
#include <optional>
#include <utility>

namespace Qvx {

// The ray parameter and point where a ray meets a plane (normal not normalised); points behind the origin are
// reported too, with a negative t. None when the ray is parallel (|normal . direction| <= 1e-6).
std::optional<std::pair<float, Eigen::Vector3f>> intersectRayPlane(const Eigen::Vector3f& planePoint,
    const Eigen::Vector3f& planeNormal, const Eigen::Vector3f& rayOrigin, const Eigen::Vector3f& rayDirection);

// The ray parameters t1 <= t2 where the ray enters and leaves a sphere, or none.
std::optional<std::pair<float, float>> intersectRaySphere(const Ray& ray, const Eigen::Vector3f& centre, float radius);

// The first point of the sphere in front of the ray origin (the exit point from inside), or none.
std::optional<Eigen::Vector3f> nearestRaySphereHit(const Ray& ray, const Eigen::Vector3f& centre, float radius);

// The exit point of the ray from the sphere when it lies in front of the origin, or none.
std::optional<Eigen::Vector3f> farRaySphereHit(const Ray& ray, const Eigen::Vector3f& centre, float radius);

} // namespace Qvx
