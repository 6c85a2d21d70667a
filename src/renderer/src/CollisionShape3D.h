#pragma once

#include "renderer/src/Ray.h"
#include "renderer/src/SurfaceHit.h"

#include <optional>

namespace Qvx {

// What 3D picking tests: a ray in the shape's local frame (not normalised) against the shape. Shapes are
// immutable after construction; a test only reads them.
class CollisionShape3D
{
public:
    CollisionShape3D() = default;
    CollisionShape3D(const CollisionShape3D&) = delete;
    CollisionShape3D& operator=(const CollisionShape3D&) = delete;
    virtual ~CollisionShape3D() = default;

    // The hit, or none.
    virtual std::optional<CollisionSystem::SurfaceHit> intersect(const Ray& ray) const = 0;
};

} // namespace Qvx
