/*
 * Turns the placement component an entity carries into a 4x4 matrix, and inverts that matrix for
 * use as a view.
 */
#include "renderer/src/WorldMatrix.h"

#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"

#include <Eigen/LU>

namespace Qvx {
namespace ecs {

Eigen::Matrix4f worldMatrix(const EntityRef& entity)
{
    Registry& registry = entity.world->registry;
    // Transform wins when an entity has both components.
    if (const Transform<>* transform = registry.try_get<Transform<>>(entity.entity))
        return transform->world();
    return registry.get<Transform2D>(entity.entity).world4();
}

Eigen::Matrix4f viewMatrix(const EntityRef& entity)
{
    return worldMatrix(entity).inverse();
}

} // namespace ecs
} // namespace Qvx
