/*
 * Composes a 2D entity's placement by recursing up its parents, then spreads the 3x3 result over a
 * 4x4 matrix.
 */
#include "renderer/src/Transform2D.h"

#include "renderer/src/World.h"

namespace Qvx {
namespace ecs {

Eigen::Matrix3f Transform2D::world() const
{
    if (parent && parent->world) {
        // The recursion ends at the first entity whose parent does not resolve, so a chain of
        // parents must not loop.
        if (const Transform2D* up = parent->world->registry.try_get<Transform2D>(parent->entity))
            return up->world() * local;
    }
    return local;
}

Eigen::Matrix4f Transform2D::world4() const
{
    const Eigen::Matrix3f m = world();
    Eigen::Matrix4f result = Eigen::Matrix4f::Identity();
    result.topLeftCorner<2, 2>() = m.topLeftCorner<2, 2>();
    result(0, 3) = m(0, 2);
    result(1, 3) = m(1, 2);
    result(2, 3) = z;
    return result;
}

} // namespace ecs
} // namespace Qvx
