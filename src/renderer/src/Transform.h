#pragma once

#include "renderer/src/EntityRef.h"
#include "renderer/src/World.h"

#include <Eigen/Core>
#include <optional>

namespace Qvx {
namespace ecs {

// Placement of a 3D entity. The parent is an entity whose Transform of the same matrix type is resolved at
// every use (never a pointer into a pool, which moves when the pool grows); nothing is cached, so children
// see a parent's change at once. A parent that is gone, or has no such transform, counts as none.
template <typename Matrix = Eigen::Matrix4f> struct Transform
{
    std::optional<EntityRef> parent;
    Matrix local = Matrix::Identity();

    // The parent's world matrix times the local one.
    Matrix world() const
    {
        if (const Transform* up = parentTransform())
            return up->world() * local;
        return local;
    }

    const Transform* parentTransform() const
    {
        if (!parent || !parent->world)
            return nullptr;
        return parent->world->registry.template try_get<Transform>(parent->entity);
    }

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

using Transform3D = Transform<Eigen::Matrix4f>;

} // namespace ecs
} // namespace Qvx
